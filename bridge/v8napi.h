// The add-in boundary: the registry of add-in classes, the base class of
// add-in objects and the helpers that fill and read host variants.
#pragma once

#include <string>
#include <string_view>
#include <vector>
#include <memory>

#include "v8abi.h"

class TV8UserObject;
class TClassReg;

using TV8UserClass = TV8UserObject* (*)();
using TV8CallAsFunc = bool (TV8UserObject::*)(PV8Variant RetValue, PV8ParamArray Params,
                                               int32_t ParamCount);
using TV8CallAsProc = bool (TV8UserObject::*)(PV8ParamArray Params, int32_t ParamCount);
using TV8PropertyGetSet = bool (TV8UserObject::*)(PV8Variant propValue, bool Get);

// Base of every add-in class. The bridge sets the fields; the virtual
// operations find what the host passed in them.
class TV8UserObject {
public:
    virtual ~TV8UserObject() = default;

    TClassReg* ClassReg = nullptr;
    TV8MemoryManager* V8MM = nullptr;
    TV8AddInDefBase* V8 = nullptr;
    std::u16string locale;

    virtual bool Init() { return true; }
    virtual int32_t GetInfo() { return 2000; }
    virtual void SetLocale() {}
    virtual void Done() {}
    virtual bool SetMemManager() { return true; }
    static TV8UserObject* Create() { return new TV8UserObject; }

    // Every buffer these put into a variant is a block of the host's memory
    // manager, and whatever buffer the variant held goes back to the host first.
    void V8ClearVar(PV8Variant V);
    void V8CopyVar(const V8Variant* Source, PV8Variant Dest);
    void V8SetBool(PV8Variant V, bool Value);
    void V8SetInt(PV8Variant V, int32_t Value);
    void V8SetUInt(PV8Variant V, uint32_t Value);
    void V8SetDouble(PV8Variant V, double Value);
    void V8SetDate(PV8Variant V, double Value);
    bool V8SetString(PV8Variant V, std::string_view Value);
    bool V8SetPChar(PV8Variant V, const char* Value);
    bool V8SetWString(PV8Variant V, std::u16string_view Value);
    bool V8SetBlob(PV8Variant V, const void* Value, int32_t Length);
    WCHAR_T* V8AllocWideString(std::u16string_view W);

private:
    void* V8Alloc(uint32_t size);
    bool V8Fill(PV8Variant V, uint32_t type, const void* data, uint32_t bytes,
                uint32_t zeroBytes, uint32_t length);
};

// A host text is its first `length` units, cut at an earlier zero unit; a
// null pointer is an empty text. Nothing past the length is read.
std::string_view V8TextOf(const char* text, uint32_t length);
std::u16string_view V8TextOf(const WCHAR_T* text, uint32_t length);

// Parameter readers: read a host variant of any type.
int32_t V8ReadInt(const V8Variant& V);
std::string V8ReadAString(const V8Variant& V);

// The platform's string-to-integer rules; false for text that is no integer.
bool V8TryStrToInt(std::u16string_view text, int32_t& value);

class TDefParamList {
public:
    struct TDefParamValue {
        int32_t Num;
        V8Variant Value;
    };

    int32_t ValueCount = 0;
    std::vector<TDefParamValue> Values;
    V8Variant* TempParam = nullptr;

    V8Variant* AddParam(int32_t Num);
    void AddInt(int32_t Value, int32_t ParamNum);
    void AddUInt(uint32_t Value, int32_t ParamNum);
    void AddDouble(double Value, int32_t ParamNum);
    void AddDate(double Value, int32_t ParamNum);
    void AddBool(bool Value, int32_t ParamNum);
    void AddWString(const WCHAR_T* Value, int32_t ParamNum);
    void AddAString(const char* Value, int32_t ParamNum);
};

class TMethReg {
public:
    std::u16string MethName;
    std::u16string MethNameLoc;
    bool IsFunction = false;
    int32_t ParamCount = 0;
    TDefParamList DefParams;
    // Exactly one of the two is set, as IsFunction says.
    TV8CallAsFunc ExecuteFunc = nullptr;
    TV8CallAsProc ExecuteProc = nullptr;
};

class TPropReg {
public:
    std::u16string PropName;
    std::u16string PropNameLoc;
    bool IsReadable = false;
    bool IsWritable = false;
    TV8PropertyGetSet PropGetSet = nullptr;
};

class TClassReg {
public:
    TV8UserClass UserClass = nullptr;
    std::u16string RegisterExtensionAs;
    std::u16string NatApiClassName;
    int32_t PropCount = 0;
    int32_t MethCount = 0;
    std::vector<std::unique_ptr<TPropReg>> PropList;
    std::vector<std::unique_ptr<TMethReg>> MethList;

    TMethReg* AddMethod(std::u16string_view MethName, std::u16string_view MethNameLoc,
                        bool IsFunction, TV8CallAsFunc Func, TV8CallAsProc Proc,
                        int32_t ParamCount);

    template <class T>
    TMethReg* AddFunc(std::u16string_view MethName, std::u16string_view MethNameLoc,
                      bool (T::*Handler)(PV8Variant, PV8ParamArray, int32_t),
                      int32_t ParamCount) {
        return AddMethod(MethName, MethNameLoc, true, static_cast<TV8CallAsFunc>(Handler),
                         nullptr, ParamCount);
    }
    template <class T>
    TMethReg* AddProc(std::u16string_view MethName, std::u16string_view MethNameLoc,
                      bool (T::*Handler)(PV8ParamArray, int32_t), int32_t ParamCount) {
        return AddMethod(MethName, MethNameLoc, false, nullptr,
                         static_cast<TV8CallAsProc>(Handler), ParamCount);
    }
    template <class T>
    void AddProp(std::u16string_view PropName, std::u16string_view PropNameLoc,
                 bool IsReadable, bool IsWritable, bool (T::*Accessor)(PV8Variant, bool)) {
        AddProperty(PropName, PropNameLoc, IsReadable, IsWritable,
                    static_cast<TV8PropertyGetSet>(Accessor));
    }
    void AddProperty(std::u16string_view PropName, std::u16string_view PropNameLoc,
                     bool IsReadable, bool IsWritable, TV8PropertyGetSet Accessor);
};

class TClassRegList {
public:
    int32_t ClassCount = 0;
    std::vector<std::unique_ptr<TClassReg>> ClassList;
    // The class-name list GetClassNames hands out: native names joined by "|".
    std::u16string ClassNames;

    TClassReg* RegisterClass(TV8UserClass UserClass, std::u16string_view RegisterExtensionAs,
                             std::u16string_view NatApiClassName);
};

// The four exports the host resolves by name.
V8_EXPORT const WCHAR_T* GetClassNames();
V8_EXPORT v8long GetClassObject(const WCHAR_T* wsName, void** pIntf);
V8_EXPORT v8long DestroyObject(void** pIntf);
V8_EXPORT v8long SetPlatformCapabilities(int32_t capabilities);

// Library-wide state, alive between V8BridgeLoad and V8BridgeUnload.
TClassRegList* V8ClassList();
void V8BridgeLoad();
void V8BridgeUnload();

// The operation tables every interface object points to.
extern const V8TableData<V8InitTable> V8InitOperations;
extern const V8TableData<V8LanguageExtenderTable> V8LanguageOperations;
extern const V8TableData<V8LocaleTable> V8LocaleOperations;

// The add-in object behind the address of any word of an interface object.
inline TV8UserObject* V8ObjectOf(void* tableWord) {
    return static_cast<TV8UserObject*>(static_cast<void**>(tableWord)[4]);
}
