#include "shell/script_reply.hpp"

#include "shell/main_thread.hpp"

namespace vantrel::shell {

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* js)
    : reply_(webkit_script_message_reply_ref(reply)), js_(JSC_CONTEXT(g_object_ref(js))) {}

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
    run_on_main([reply = webkit_script_message_reply_ref(reply_),
                 js = JSC_CONTEXT(g_object_ref(js_)), text = std::move(json_text)] {
        JSCValue* value = jsc_value_new_from_json(js, text.c_str());
        if (value != nullptr) {
            webkit_script_message_reply_return_value(reply, value);
            g_object_unref(value);
        } else {
            webkit_script_message_reply_return_error_message(reply, "invalid JSON answer");
        }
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
