#include "shell/script_reply.hpp"

#include "shell/main_thread.hpp"

namespace vantrel::shell {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* answers)
    : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(answers))) {}

ScriptReply::~ScriptReply() {
    run_on_main([reply = reply_, js = js_] {
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
    });
}

void ScriptReply::resolve(std::string json_text) {
    if (settled_.exchange(true)) {
        return;
    }
    // The answer goes as its JSON text and the page parses it: a value built here would reach
    // the page with its members in another order than the core wrote them.
    run_on_main([reply = webkit_script_message_reply_ref(reply_),
                 js = JSC_CONTEXT(g_object_ref(js_)), text = std::move(json_text)] {
        g_autoptr(JSCValue) value = jsc_value_new_string(js, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        webkit_script_message_reply_unref(reply);
        g_object_unref(js);
    });
}

void ScriptReply::reject(std::string text) {
    if (settled_.exchange(true)) {
        return;
    }
    run_on_main([reply = webkit_script_message_reply_ref(reply_), text = std::move(text)] {
        webkit_script_message_reply_return_error_message(reply, text.c_str());
        webkit_script_message_reply_unref(reply);
    });
}

}  // namespace vantrel::shell
