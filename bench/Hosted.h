// The driver object as the platform holds it, for the benchmarks: the library
// beside the program, one object created, initialised and given a memory
// manager, and the receipt call through the tables.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "HostMemory.h"
#include "HostValues.h"
#include "V8Host.h"

inline V8Library& Library() {
    static V8Library library(DefaultLibraryPath());
    return library;
}

struct HostedObject {
    HostMemory memory;
    V8Object object;
    v8long processCheck = -1;

    explicit HostedObject(const char16_t* className = u"TMyClass") : object(Library(), className) {
        object.Init(nullptr);
        object.SetMemManager(memory.Manager());
        processCheck = object.FindMethod(u"ProcessCheck");
    }
    ~HostedObject() { object.Done(); }

    // A method called by name with the parameters given and empty ones after,
    // up to its count; false when it did not answer true.
    bool Call(std::u16string_view name, std::initializer_list<V8Variant> given) {
        v8long method = object.FindMethod(std::u16string(name).c_str());
        V8Variant params[8] = {};
        size_t count = 0;
        for (const V8Variant& value : given) params[count++] = value;
        V8Variant ret{};
        bool ok = method >= 0 &&
                  object.CallAsFunc(method, &ret, params, static_cast<int32_t>(object.GetNParams(method))) &&
                  V8TypeOf(ret) == VTYPE_BOOL && ret.bVal;
        memory.Release(ret);
        for (V8Variant& p : params) memory.Release(p);
        return ok;
    }

    // One receipt on the register, as the host makes it; the document number,
    // or -1 when the call failed.
    int32_t ProcessCheck(int32_t registerNumber, std::u16string_view package = {}) {
        V8Variant params[7] = {HostInt(registerNumber)};
        if (!package.empty()) params[2] = HostWideText(memory, package);
        V8Variant ret{};
        bool ok = object.CallAsFunc(processCheck, &ret, params, 7);
        int32_t document = ok && V8TypeOf(params[3]) == VTYPE_I4 ? params[3].lVal : -1;
        memory.Release(ret);
        for (V8Variant& p : params) memory.Release(p);
        return document;
    }

    // The same through a 3.x or 4.x class: its four parameters, the package
    // given, and the length of the XML it hands back; -1 when the call failed.
    int32_t RevisionProcessCheck(int32_t registerNumber, std::u16string_view package) {
        V8Variant params[4] = {HostInt(registerNumber), HostBool(false),
                               HostWideText(memory, package)};
        V8Variant ret{};
        bool ok = object.CallAsFunc(processCheck, &ret, params, 4) && V8TypeOf(ret) == VTYPE_BOOL &&
                  ret.bVal && V8TypeOf(params[3]) == VTYPE_PWSTR;
        int32_t length = ok ? static_cast<int32_t>(params[3].wstrLen) : -1;
        memory.Release(ret);
        for (V8Variant& p : params) memory.Release(p);
        return length;
    }
};

// Makes a folder beside the program the process's APPDATA, so the state files
// go to the disk that the build is on, and returns it; the state folder of the
// driver lies under it.
std::string UseBenchFolder();
// The driver's state folder under it, with the system's separators.
std::string StateFolder();
