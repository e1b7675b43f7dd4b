#pragma once

#include <atomic>

#include <webkit2/webkit2.h>

#include "shell/bridge.hpp"

namespace vantrel::shell {

// Settles the page's promise for one message. Callable from any thread; the answer itself is
// always given on the main thread, which is the only one WebKit may be touched from.
//
// The answer's value is made in `answers`, a context the shell owns for as long as it runs, never
// in the context the message arrived in. That one is WebKit's own, which WebKit drops after a
// pause and replaces by a new one: held until a late answer (an install, a slow fetch), our
// reference became the last one, and the engine behind it was torn down by us, from inside
// WebKit's callbacks, where the program died (SIGSEGV in the engine's teardown).
class ScriptReply : public BridgeReply {
  public:
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* answers);
    ~ScriptReply() override;
    ScriptReply(const ScriptReply&) = delete;
    ScriptReply& operator=(const ScriptReply&) = delete;

    void resolve(std::string json_text) override;
    void reject(std::string text) override;

  private:
    WebKitScriptMessageReply* reply_;
    JSCContext* js_;
    std::atomic<bool> settled_ = false;
};

}  // namespace vantrel::shell
