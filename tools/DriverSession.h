// One driver object on the add-in library, set up, called and ended as the
// platform does it, with every buffer the library hands over given back to
// the host's memory manager.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Argument.h"
#include "HostError.h"
#include "HostMemory.h"
#include "InterfaceParameters.h"
#include "ShownValue.h"
#include "V8Host.h"

struct MethodInfo {
    v8long number = -1;
    std::string name;
    std::string localizedName;
    v8long params = 0;
    bool returnsValue = false;
    // The interface's names, when it names this method with this many parameters.
    std::span<const InterfaceParameter> names;
};

// What a call gave back, shown; `written[i]` tells whether the call changed
// parameter i, so that the outputs can be told from the inputs.
struct CallRecord {
    MethodInfo method;
    ShownValue result;
    std::vector<ShownValue> params;
    std::vector<bool> written;
    bool failed = false;  // the call refused, or a result of false
};

// A call that failed, with what it wrote all the same.
struct CallFailed : HostError {
    CallFailed(const std::string& message, LastError lastError, CallRecord call)
        : HostError(message, std::move(lastError)), call(std::move(call)) {}
    CallRecord call;
};

class DriverSession {
public:
    // An object of the class named; throws UsageError when the library offers
    // no such class, HostError when it cannot be loaded or the object made.
    DriverSession(const std::string& libraryPath, const std::string& className);
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;
    ~DriverSession();

    std::vector<MethodInfo> Methods();
    // By either name, in any letter case, as the platform looks it up.
    std::optional<MethodInfo> Lookup(std::string_view name);
    // The same for a name the user typed: throws UsageError naming the nearest.
    MethodInfo Find(std::string_view name);
    // Passes as many parameters as the method has, at most that many given, the
    // missing ones empty. Throws CallFailed with GetLastError's answer when the
    // call or its result is false, HostError when that cannot be had.
    CallRecord Call(const MethodInfo& method, const std::vector<Argument>& args);
    // Ends the object; throws HostError if the library mishandled host memory.
    void Finish();

private:
    MethodInfo Describe(v8long number);
    CallRecord TryCall(const MethodInfo& method, const std::vector<Argument>& args);
    std::string TakeText(const WCHAR_T* text);
    void EndObject();

    V8Library library_;
    HostMemory memory_;
    std::string className_;
    std::u16string wideClassName_;
    V8Object object_;
    bool ended_ = false;
};
