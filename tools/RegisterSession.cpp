#include "RegisterSession.h"

#include "../platform/unicode.h"
#include "CallArguments.h"
#include "HostError.h"

namespace {

bool DeviceIdAt0(const MethodInfo& method, ParamDirection direction) {
    return !method.names.empty() && method.names[0].name == "DeviceID" &&
           method.names[0].direction == direction;
}

}  // namespace

PlannedCall RegisterSession::Plan(std::string_view method,
                                  const std::vector<std::string>& typedArgs) {
    MethodInfo info = driver_.Find(method);
    return {info, ParseCallArguments(info, typedArgs)};
}

MethodInfo RegisterSession::Needed(std::string_view method) {
    std::optional<MethodInfo> info = driver_.Lookup(method);
    if (!info) throw HostError("the library has no " + std::string(method) + " method");
    return *info;
}

void RegisterSession::Connect(int32_t npp) {
    try {
        Call({Needed("SetParameter"), {AnsiText{"NPP"}, npp}});
        Call({Needed("Open"), {}});
    } catch (const HostError& error) {
        throw HostError("cannot open register " + std::to_string(npp) + ": " + error.what(),
                        error.lastError);
    }
}

CallRecord RegisterSession::Call(const PlannedCall& call) {
    std::vector<Argument> args;
    for (const std::optional<Argument>& arg : call.args) args.push_back(arg.value_or(Argument{}));
    // The subsystem passes the DeviceID back as the string it keeps it in.
    if (deviceId_ && !args.empty() && !call.args[0] && DeviceIdAt0(call.method, ParamDirection::In))
        args[0] = *deviceId_;
    CallRecord record = driver_.Call(call.method, args);
    if (onCall_) onCall_(record);
    bool handsOut = DeviceIdAt0(call.method, ParamDirection::Out) ||
                    DeviceIdAt0(call.method, ParamDirection::InOut);
    if (handsOut && record.written[0]) deviceId_ = Utf8ToUtf16(record.params[0].text);
    return record;
}

CallRecord RegisterSession::CallOwn(std::string_view method,
                                    const std::vector<std::string>& typedArgs) {
    MethodInfo info = Needed(method);
    return Call({info, ParseCallArguments(info, typedArgs)});
}
