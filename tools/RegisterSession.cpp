/*
 * Runs calls on one driver object and remembers what they established: whether NPP was set,
 * whether the register was opened and which DeviceID came back. Plan checks a call without running
 * it, Ready makes the preparatory calls that method still needs, and Call runs it. Connect, Ready
 * and CallOwn also go through Call, so their calls update the same state and reach the same
 * callback.
 */
#include "RegisterSession.h"

#include "../platform/unicode.h"
#include "CallArguments.h"
#include "HostError.h"

namespace {

// What the platform calls on a driver object before it opens the register:
// its identification, its settings and their test, and the opening itself.
bool CalledBeforeOpen(const MethodInfo& method) {
    static const char* const kNames[] = {
        "GetVersion",    "GetDescription", "GetInterfaceRevision", "GetLastError",
        "GetParameters", "SetParameter",   "GetParameter",         "Open",
        "ConnectEquipment", "DeviceTest",  "GetAdditionalActions", "DoAdditionalAction",
        "GetLineLength"};
    for (const char* name : kNames)
        if (method.name == name) return true;
    return false;
}

// The interface's own name for position 0 decides; a method without named parameters does not
// match.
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
        if (!parameterSet_) Call({Needed("SetParameter"), {AnsiText{"NPP"}, npp}});
        // Set before Open is tried, so a second Connect after a failed Open does not send NPP
        // again.
        parameterSet_ = true;
        Call({Needed("Open"), {}});
    } catch (const HostError& error) {
        throw HostError("cannot open register " + std::to_string(npp) + ": " + error.what(),
                        error.lastError);
    }
}

void RegisterSession::Ready(int32_t npp, const MethodInfo& method) {
    if (opened_) return;
    // For GetVersion on a fresh session just NPP is set. A later method outside the list then gets
    // here with opened_ still false, and Connect skips NPP and makes the Open alone.
    if (!CalledBeforeOpen(method)) return Connect(npp);
    if (parameterSet_) return;
    try {
        Call({Needed("SetParameter"), {AnsiText{"NPP"}, npp}});
    } catch (const HostError& error) {
        throw HostError("cannot set register " + std::to_string(npp) + ": " + error.what(),
                        error.lastError);
    }
    parameterSet_ = true;
}

CallRecord RegisterSession::Call(const PlannedCall& call) {
    std::vector<Argument> args;
    // Positions left out become default arguments, while call.args still tells them from given
    // ones; the DeviceID below relies on that and does not replace one the caller typed.
    for (const std::optional<Argument>& arg : call.args) args.push_back(arg.value_or(Argument{}));
    // The subsystem passes the DeviceID back as the string it keeps it in.
    if (deviceId_ && !args.empty() && !call.args[0] && DeviceIdAt0(call.method, ParamDirection::In))
        args[0] = *deviceId_;
    CallRecord record = driver_.Call(call.method, args);
    if (onCall_) onCall_(record);
    // A method that hands out a DeviceID counts as an opening, whatever its name. The stored
    // DeviceID changes just when position 0 was written, so a call that leaves it untouched keeps
    // the earlier one. If the driver call throws, none of this state changes.
    bool handsOut = DeviceIdAt0(call.method, ParamDirection::Out) ||
                    DeviceIdAt0(call.method, ParamDirection::InOut);
    if (handsOut && record.written[0]) deviceId_ = Utf8ToUtf16(record.params[0].text);
    opened_ = opened_ || handsOut || call.method.name == "Open";
    return record;
}

CallRecord RegisterSession::CallOwn(std::string_view method,
                                    const std::vector<std::string>& typedArgs) {
    MethodInfo info = Needed(method);
    return Call({info, ParseCallArguments(info, typedArgs)});
}
