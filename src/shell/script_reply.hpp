#pragma once

#include <atomic>

#include <webkit2/webkit2.h>

#include "shell/bridge.hpp"

namespace vantrel::shell {

// Settles the page's promise for one message. Callable from any thread; the answer itself is
// always given on the main thread, which is the only one WebKit may be touched from.
class ScriptReply : public BridgeReply {
  public:
    ScriptReply(WebKitScriptMessageReply* reply, JSCContext* js);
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
