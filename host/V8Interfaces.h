// The host's interfaces as the platform declares them for Linux: abstract GCC
// classes with virtual destructors. Calling through them checks the library's
// hand-laid tables against the compiler's own layout.
#pragma once

#if !defined(_WIN32)

#include "../bridge/v8abi.h"

// Lays out, through the compiler's own virtual tables, the interfaces that host and library call
// each other by. The order of the virtual functions is the contract: adding, removing or
// reordering one shifts the entries after it. Under the GCC layout a virtual destructor takes the
// first two entries, so AllocMemory is the third and FreeMemory the fourth.
class IMemoryManager {
public:
    virtual ~IMemoryManager() {}
    virtual bool AllocMemory(void** pMemory, unsigned long ulCountByte) = 0;
    virtual void FreeMemory(void** pMemory) = 0;
};

class IAddInDefBase {
public:
    virtual ~IAddInDefBase() {}
};

class IInitDoneBase {
public:
    virtual ~IInitDoneBase() {}
    virtual bool Init(void* connection) = 0;
    virtual bool setMemManager(void* memory) = 0;
    virtual long GetInfo() = 0;
    virtual void Done() = 0;
};

// The const on the number parameters is not part of a function's type, so an override may leave it
// out.
class ILanguageExtenderBase {
public:
    virtual ~ILanguageExtenderBase() {}
    virtual bool RegisterExtensionAs(WCHAR_T** extensionName) = 0;
    virtual long GetNProps() = 0;
    virtual long FindProp(const WCHAR_T* name) = 0;
    virtual const WCHAR_T* GetPropName(long num, long nameKind) = 0;
    virtual bool GetPropVal(const long num, V8Variant* value) = 0;
    virtual bool SetPropVal(const long num, V8Variant* value) = 0;
    virtual bool IsPropReadable(const long num) = 0;
    virtual bool IsPropWritable(const long num) = 0;
    virtual long GetNMethods() = 0;
    virtual long FindMethod(const WCHAR_T* name) = 0;
    virtual const WCHAR_T* GetMethodName(const long num, const long nameKind) = 0;
    virtual long GetNParams(const long method) = 0;
    virtual bool GetParamDefValue(const long method, const long param, V8Variant* value) = 0;
    virtual bool HasRetVal(const long method) = 0;
    virtual bool CallAsProc(const long method, V8Variant* params, const long count) = 0;
    virtual bool CallAsFunc(const long method, V8Variant* result, V8Variant* params,
                            const long count) = 0;
};

class LocaleBase {
public:
    virtual ~LocaleBase() {}
    virtual void SetLocale(const WCHAR_T* locale) = 0;
};

// The order of the bases fixes the object's words: none holds data, so each adds one table
// pointer, at bytes 0, 8 and 16 on a 64-bit system.
class IComponentBase : public IInitDoneBase, public ILanguageExtenderBase, public LocaleBase {
public:
    ~IComponentBase() override {}
};

#endif
