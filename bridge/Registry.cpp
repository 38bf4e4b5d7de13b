// The registry of add-in classes, their methods, properties and default values.
#include "v8napi.h"

// Builds the tables that describe add-in classes to the host. RegisterClass returns an entry to
// which methods and properties are added, and AddMethod returns one whose DefParams takes default
// values. Entries are held by unique_ptr, so these returned pointers survive growth of the lists.
// Each count is refreshed from its list's size after an addition.
TClassReg* TClassRegList::RegisterClass(TV8UserClass UserClass,
                                        std::u16string_view RegisterExtensionAs,
                                        std::u16string_view NatApiClassName) {
    auto entry = std::make_unique<TClassReg>();
    entry->UserClass = UserClass;
    entry->RegisterExtensionAs = RegisterExtensionAs;
    entry->NatApiClassName = NatApiClassName;
    // The joined names are built in a copy, so a failed allocation here or in push_back leaves the
    // list and the names in step. Registering A and then B gives "A|B".
    std::u16string names = ClassNames;
    if (!names.empty()) names += u'|';
    names += NatApiClassName;

    ClassList.push_back(std::move(entry));
    ClassNames = std::move(names);
    ClassCount = static_cast<int32_t>(ClassList.size());
    return ClassList.back().get();
}

TMethReg* TClassReg::AddMethod(std::u16string_view MethName, std::u16string_view MethNameLoc,
                               bool IsFunction, TV8CallAsFunc Func, TV8CallAsProc Proc,
                               int32_t ParamCount) {
    auto entry = std::make_unique<TMethReg>();
    entry->MethName = MethName;
    entry->MethNameLoc = MethNameLoc;
    entry->IsFunction = IsFunction;
    entry->ParamCount = ParamCount;
    entry->ExecuteFunc = Func;
    entry->ExecuteProc = Proc;
    MethList.push_back(std::move(entry));
    MethCount = static_cast<int32_t>(MethList.size());
    return MethList.back().get();
}

void TClassReg::AddProperty(std::u16string_view PropName, std::u16string_view PropNameLoc,
                            bool IsReadable, bool IsWritable, TV8PropertyGetSet Accessor) {
    auto entry = std::make_unique<TPropReg>();
    entry->PropName = PropName;
    entry->PropNameLoc = PropNameLoc;
    entry->IsReadable = IsReadable;
    entry->IsWritable = IsWritable;
    entry->PropGetSet = Accessor;
    PropList.push_back(std::move(entry));
    PropCount = static_cast<int32_t>(PropList.size());
}

V8Variant* TDefParamList::AddParam(int32_t Num) {
    // Callers number parameters from 1 and the stored index starts at 0, so parameter 1 is kept as
    // 0. The order of additions need not follow the numbers.
    Values.push_back(TDefParamValue{Num - 1, V8Variant{}});
    ValueCount = static_cast<int32_t>(Values.size());
    // Taken after push_back, which may move the values; the pointer holds only until the next
    // AddParam on this list.
    TempParam = &Values.back().Value;
    return TempParam;
}

void TDefParamList::AddInt(int32_t Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_I4;
    TempParam->lVal = Value;
}

void TDefParamList::AddUInt(uint32_t Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_UI4;
    TempParam->ulVal = Value;
}

void TDefParamList::AddDouble(double Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_R8;
    TempParam->dblVal = Value;
}

void TDefParamList::AddDate(double Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_DATE;
    // Shares its storage with dblVal, the member V8ReadInt reads for dates.
    TempParam->date = Value;
}

void TDefParamList::AddBool(bool Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_BOOL;
    TempParam->bVal = Value;
}

void TDefParamList::AddWString(const WCHAR_T* Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_PWSTR;
    // Points at the caller's text, which outlives the registry.
    TempParam->pwstrVal = const_cast<WCHAR_T*>(Value);
    // Counted in 16-bit units without the terminator: "abc" gives 3, from which V8CopyVar makes a
    // block of 2 * 3 + 2 = 8 bytes.
    TempParam->wstrLen =
        Value ? static_cast<uint32_t>(std::char_traits<char16_t>::length(Value)) : 0;
}

void TDefParamList::AddAString(const char* Value, int32_t ParamNum) {
    AddParam(ParamNum);
    TempParam->vt = VTYPE_PSTR;
    // Only the pointer is kept, so the text must outlive this list. It is not a host block and
    // must not reach V8ClearVar, which would pass it to the host's FreeMemory.
    TempParam->pstrVal = const_cast<char*>(Value);
    TempParam->strLen = Value ? static_cast<uint32_t>(std::char_traits<char>::length(Value)) : 0;
}
