// A host of our own: loads the add-in library as the platform does, resolves
// the four exports by name and calls an add-in object through the tables that
// its interface object points to.
#pragma once

#include <string>

#include "../bridge/v8abi.h"

// The library's file name in this build, and its path beside this program.
std::string DefaultLibraryPath();
std::string ProgramDirectory();

// A stand-in for the platform's connection: the library only keeps it.
TV8AddInDefBase* HostConnection();

class V8Library {
public:
    explicit V8Library(const std::string& path);
    // A library linked into this program, reached through its exports as they are.
    V8Library(V8GetClassNamesFn getClassNames, V8GetClassObjectFn getClassObject,
              V8DestroyObjectFn destroyObject, V8SetPlatformCapabilitiesFn setCapabilities);
    V8Library(const V8Library&) = delete;
    V8Library& operator=(const V8Library&) = delete;
    ~V8Library();

    bool Loaded() const {
        return GetClassNames && GetClassObject && DestroyObject && SetPlatformCapabilities;
    }
    const std::string& Error() const { return error_; }

    V8GetClassNamesFn GetClassNames = nullptr;
    V8GetClassObjectFn GetClassObject = nullptr;
    V8DestroyObjectFn DestroyObject = nullptr;
    V8SetPlatformCapabilitiesFn SetPlatformCapabilities = nullptr;

private:
    void* handle_ = nullptr;
    std::string error_;
};

// One add-in object, held by its interface pointer as the platform holds it.
// Table k is reached through word k of the interface object.
class V8Object {
public:
    V8Object(V8Library& library, const WCHAR_T* className);
    V8Object(const V8Object&) = delete;
    V8Object& operator=(const V8Object&) = delete;
    ~V8Object();  // DestroyObject, if still held

    bool Created() const { return interface_ != nullptr; }
    void* Interface() const { return interface_; }
    v8long Destroy();

    bool Init(TV8AddInDefBase* connection);
    bool SetMemManager(TV8MemoryManager* memory);
    v8long GetInfo();
    void Done();

    bool RegisterExtensionAs(WCHAR_T** name);
    v8long GetNProps();
    v8long FindProp(const WCHAR_T* name);
    const WCHAR_T* GetPropName(v8long num, v8long kind);
    bool GetPropVal(v8long num, V8Variant* value);
    bool SetPropVal(v8long num, V8Variant* value);
    bool IsPropReadable(v8long num);
    bool IsPropWritable(v8long num);
    v8long GetNMethods();
    v8long FindMethod(const WCHAR_T* name);
    const WCHAR_T* GetMethodName(v8long num, v8long kind);
    v8long GetNParams(v8long method);
    bool GetParamDefValue(v8long method, v8long param, V8Variant* value);
    bool HasRetVal(v8long method);
    bool CallAsProc(v8long method, V8Variant* params, v8long count);
    bool CallAsFunc(v8long method, V8Variant* result, V8Variant* params, v8long count);

    void SetLocale(const WCHAR_T* locale);

private:
    void* Word(int k) const { return static_cast<void**>(interface_) + k; }
    template <class Table>
    const Table& TableAt(int k) const {
        return **static_cast<const Table* const*>(Word(k));
    }

    V8Library& library_;
    void* interface_ = nullptr;
};
