#pragma once

#include "util/json/json_object.h"

#include <functional>
#include <memory>

namespace ombrexa::TAVUtils {

// The utilities unit's message callback: server functions pass a text ("mtError#$#message", ...) and act on the
// JSON answer. Text messages, confirmations and input boxes only; "mtConfirmationDLL" is answered "SIM"/"NAO".
class TMessageCallback {
public:
    using TDSCallbackMethod = std::function<IJsonObject(const IJsonObject &)>;

    explicit TMessageCallback(TDSCallbackMethod CallBackMethod) : FCallBackMethod(std::move(CallBackMethod)) {}
    IJsonObject Execute(const IJsonObject &Arg) { return FCallBackMethod(Arg); }

private:
    TDSCallbackMethod FCallBackMethod;
};

// The dialog function of CreateCallback: shows the message of the callback text through the dialog service and
// gives the answer.
IJsonObject DialogoDoCallback(const IJsonObject &Arg);

// Makes a new callback bound to DialogoDoCallback and keeps it as the unit's instance (an earlier one stays valid
// for whoever still holds it).
void CreateCallback();
std::shared_ptr<TMessageCallback> CallbackUtils();
// The unit's callback, made on first use when nothing made it yet.
TMessageCallback *CallbackUtilsCriado();

} // namespace ombrexa::TAVUtils
