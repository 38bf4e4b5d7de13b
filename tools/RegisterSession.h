// The driver object held as the connected-equipment subsystem holds it: set to
// one register with SetParameter NPP and Open (or ConnectEquipment), then
// called with the DeviceID handed out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DriverSession.h"

// A call looked up and its arguments read, before anything runs.
struct PlannedCall {
    MethodInfo method;
    std::vector<std::optional<Argument>> args;  // nullopt: not given
};

class RegisterSession {
public:
    // Throws UsageError when the library offers no such class, HostError when
    // it cannot be loaded or the object made.
    RegisterSession(const std::string& libraryPath, const std::string& className)
        : driver_(libraryPath, className) {}

    // Throws UsageError for an unknown method or arguments that do not fit it.
    PlannedCall Plan(std::string_view method, const std::vector<std::string>& typedArgs);
    // SetParameter NPP, then Open; throws HostError when either fails.
    void Connect(int32_t npp);
    // Before `method`, as the subsystem does: SetParameter NPP once, and Open
    // unless one was made or the method is one the platform calls before it
    // opens the register (GetVersion, GetDescription, DeviceTest...).
    void Ready(int32_t npp, const MethodInfo& method);
    // Position 0, when the interface names it an input DeviceID and the call
    // leaves it out, gets the DeviceID last handed out (by Open or
    // ConnectEquipment), which keep their own.
    CallRecord Call(const PlannedCall& call);
    // A call of the tool's own: a method the library lacks is a HostError.
    CallRecord CallOwn(std::string_view method, const std::vector<std::string>& typedArgs);

    // Told of every call that succeeds, as it returns.
    void OnCall(std::function<void(const CallRecord&)> onCall) { onCall_ = std::move(onCall); }

    std::vector<MethodInfo> Methods() { return driver_.Methods(); }
    void Finish() { driver_.Finish(); }

private:
    MethodInfo Needed(std::string_view method);

    DriverSession driver_;
    bool parameterSet_ = false, opened_ = false;
    std::optional<std::u16string> deviceId_;
    std::function<void(const CallRecord&)> onCall_;
};
