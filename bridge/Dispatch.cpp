// The 21 operations the host calls through an interface object. Each one finds
// the add-in object four words after the address it is given, and none lets an
// error through to the host: it answers with its failure result instead.
#include "../platform/platform.h"
#include "v8napi.h"

namespace {

// The numbers the host passes index the lists of the class registration, not anything in the
// object itself.
TClassReg& ClassOf(void* self) { return *V8ObjectOf(self)->ClassReg; }

// Null for a number outside the list, which callers must test. A failed look-up gives -1, so
// passing that straight on is refused here.
TMethReg* MethodOf(void* self, v8long num) {
    TClassReg& cls = ClassOf(self);
    if (num < 0 || num >= cls.MethCount) return nullptr;
    return cls.MethList[static_cast<size_t>(num)].get();
}

TPropReg* PropertyOf(void* self, v8long num) {
    TClassReg& cls = ClassOf(self);
    if (num < 0 || num >= cls.PropCount) return nullptr;
    return cls.PropList[static_cast<size_t>(num)].get();
}

// One search for methods and properties; the two member pointers say which fields hold the names.
// The first entry matching in either language wins, and its position is the number MethodOf and
// PropertyOf take.
template <class Entry>
v8long FindByName(const std::vector<std::unique_ptr<Entry>>& list, const WCHAR_T* name,
                  std::u16string Entry::*english, std::u16string Entry::*localized) {
    // A string view cannot be built from a null pointer.
    if (name == nullptr) return -1;
    std::u16string_view wanted(name);
    for (size_t i = 0; i < list.size(); ++i) {
        const Entry& entry = *list[i];
        if (PlatformSameTextIgnoreCase(wanted, entry.*localized) ||
            PlatformSameTextIgnoreCase(wanted, entry.*english))
            return static_cast<v8long>(i);
    }
    return -1;
}

// Fewer parameters than the method has, or none to read from, would have its
// handler read and write outside the host's array: such a call is refused.
bool ParametersMissing(const TMethReg& method, const V8Variant* params, v8long count) {
    // With four parameters registered, a count of 3 is refused and 5 passes. A null array passes
    // only when the count is 0 and the method has no parameters.
    return count < method.ParamCount || (params == nullptr && count > 0);
}

// Runs an operation body; any error becomes the operation's failure result.
template <class Result, class Body>
Result Guarded(Result failure, Body body) noexcept {
    // The function is noexcept, so an exception getting past this catch would end the host's
    // process.
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

bool V8_CALL OpInit(void* self, TV8AddInDefBase* connection) {
    return Guarded(false, [&] {
        TV8UserObject* object = V8ObjectOf(self);
        // Stored first, so that the object's Init already finds it. It may be null, as it is from
        // the benchmarks.
        object->V8 = connection;
        return object->Init();
    });
}

bool V8_CALL OpSetMemManager(void* self, TV8MemoryManager* memory) {
    return Guarded(false, [&] {
        TV8UserObject* object = V8ObjectOf(self);
        // Stored before the object's own SetMemManager runs, so that one sees the new manager.
        object->V8MM = memory;
        return object->SetMemManager();
    });
}

v8long V8_CALL OpGetInfo(void* self) {
    return Guarded<v8long>(0, [&] { return V8ObjectOf(self)->GetInfo(); });
}

void V8_CALL OpDone(void* self) {
    // The zeros only give Guarded a value to return; the host receives nothing and cannot tell
    // that Done threw.
    Guarded(0, [&] {
        V8ObjectOf(self)->Done();
        return 0;
    });
}

bool V8_CALL OpRegisterExtensionAs(void* self, WCHAR_T** extensionName) {
    return Guarded(false, [&] {
        if (extensionName == nullptr) return false;
        TV8UserObject* object = V8ObjectOf(self);
        *extensionName = object->V8AllocWideString(object->ClassReg->RegisterExtensionAs);
        return true;
    });
}

v8long V8_CALL OpGetNProps(void* self) {
    return Guarded<v8long>(0, [&] { return ClassOf(self).PropCount; });
}

v8long V8_CALL OpFindProp(void* self, const WCHAR_T* name) {
    return Guarded<v8long>(-1, [&] {
        return FindByName(ClassOf(self).PropList, name, &TPropReg::PropName,
                          &TPropReg::PropNameLoc);
    });
}

// Kind 0 asks for the English name and any other kind for the localized one. The text goes out
// through V8AllocWideString, not as a pointer into the class's list.
const WCHAR_T* V8_CALL OpGetPropName(void* self, v8long num, v8long nameKind) {
    return Guarded<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
        TPropReg* prop = PropertyOf(self, num);
        if (prop == nullptr) return nullptr;
        return V8ObjectOf(self)->V8AllocWideString(nameKind == 0 ? prop->PropName
                                                                 : prop->PropNameLoc);
    });
}

bool V8_CALL OpGetPropVal(void* self, v8long num, V8Variant* value) {
    return Guarded(false, [&] {
        TPropReg* prop = PropertyOf(self, num);
        if (prop == nullptr || value == nullptr) return false;
        // Set before the accessor is looked at, so a property without one still leaves the host an
        // empty value beside the false.
        value->vt = VTYPE_EMPTY;
        if (prop->PropGetSet == nullptr) return false;
        // One accessor serves both directions: true reads into the value, and false in
        // OpSetPropVal writes from it.
        return (V8ObjectOf(self)->*prop->PropGetSet)(value, true);
    });
}

bool V8_CALL OpSetPropVal(void* self, v8long num, V8Variant* value) {
    return Guarded(false, [&] {
        TPropReg* prop = PropertyOf(self, num);
        if (prop == nullptr || prop->PropGetSet == nullptr) return false;
        return (V8ObjectOf(self)->*prop->PropGetSet)(value, false);
    });
}

bool V8_CALL OpIsPropReadable(void* self, v8long num) {
    return Guarded(false, [&] {
        TPropReg* prop = PropertyOf(self, num);
        return prop != nullptr && prop->IsReadable;
    });
}

bool V8_CALL OpIsPropWritable(void* self, v8long num) {
    return Guarded(false, [&] {
        TPropReg* prop = PropertyOf(self, num);
        return prop != nullptr && prop->IsWritable;
    });
}

v8long V8_CALL OpGetNMethods(void* self) {
    return Guarded<v8long>(0, [&] { return ClassOf(self).MethCount; });
}

v8long V8_CALL OpFindMethod(void* self, const WCHAR_T* name) {
    return Guarded<v8long>(-1, [&] {
        return FindByName(ClassOf(self).MethList, name, &TMethReg::MethName,
                          &TMethReg::MethNameLoc);
    });
}

const WCHAR_T* V8_CALL OpGetMethodName(void* self, v8long num, v8long nameKind) {
    return Guarded<const WCHAR_T*>(nullptr, [&]() -> const WCHAR_T* {
        TMethReg* method = MethodOf(self, num);
        if (method == nullptr) return nullptr;
        return V8ObjectOf(self)->V8AllocWideString(nameKind == 0 ? method->MethName
                                                                 : method->MethNameLoc);
    });
}

// An unknown number also answers 0, the same as a method without parameters.
v8long V8_CALL OpGetNParams(void* self, v8long num) {
    return Guarded<v8long>(0, [&] {
        TMethReg* method = MethodOf(self, num);
        return method ? method->ParamCount : 0;
    });
}

bool V8_CALL OpGetParamDefValue(void* self, v8long num, v8long param, V8Variant* value) {
    return Guarded(false, [&] {
        TMethReg* method = MethodOf(self, num);
        if (method == nullptr || value == nullptr) return false;
        // Stays empty when no default is registered, and the call still answers true.
        value->vt = VTYPE_EMPTY;
        // The default registered for this parameter number, wherever it is in the list.
        for (const auto& entry : method->DefParams.Values) {
            // Matched by its stored number, not its position: if the only entry has Num 2,
            // parameter 2 gets its value and parameter 0 stays empty.
            if (entry.Num != param) continue;
            V8ObjectOf(self)->V8CopyVar(&entry.Value, value);
            break;
        }
        return true;
    });
}

// The same flag decides in both call operations whether ExecuteProc or ExecuteFunc is run, so it
// must agree with the handler that is set.
bool V8_CALL OpHasRetVal(void* self, v8long num) {
    return Guarded(false, [&] {
        TMethReg* method = MethodOf(self, num);
        return method != nullptr && method->IsFunction;
    });
}

bool V8_CALL OpCallAsProc(void* self, v8long num, V8Variant* params, v8long count) {
    return Guarded(false, [&] {
        TMethReg* method = MethodOf(self, num);
        if (method == nullptr || ParametersMissing(*method, params, count)) return false;
        TV8UserObject* object = V8ObjectOf(self);
        if (!method->IsFunction)
            return (object->*method->ExecuteProc)(params, static_cast<int32_t>(count));
        // A function called as a statement: its value is dropped, and a block
        // in it goes back to the host.
        V8Variant scratch{};
        bool result = false;
        // The scratch value has to be cleared on both ways out, since the host never sees it. The
        // rethrow then reaches Guarded, which answers false.
        try {
            result = (object->*method->ExecuteFunc)(&scratch, params, static_cast<int32_t>(count));
        } catch (...) {
            object->V8ClearVar(&scratch);
            throw;
        }
        object->V8ClearVar(&scratch);
        return result;
    });
}

bool V8_CALL OpCallAsFunc(void* self, v8long num, V8Variant* result, V8Variant* params,
                          v8long count) {
    return Guarded(false, [&] {
        TMethReg* method = MethodOf(self, num);
        if (method == nullptr || ParametersMissing(*method, params, count)) return false;
        TV8UserObject* object = V8ObjectOf(self);
        auto n = static_cast<int32_t>(count);
        // A procedure called as a function still runs; the result is left as the host passed it.
        if (!method->IsFunction) return (object->*method->ExecuteProc)(params, n);
        return (object->*method->ExecuteFunc)(result, params, n);
    });
}

void V8_CALL OpSetLocale(void* self, const WCHAR_T* locale) {
    Guarded(0, [&] {
        TV8UserObject* object = V8ObjectOf(self);
        // The text is copied, so the host's buffer need not outlive the call, and null becomes an
        // empty locale. It is stored before SetLocale so the object finds the new one.
        object->locale = locale ? std::u16string(locale) : std::u16string();
        object->SetLocale();
        return 0;
    });
}

}  // namespace

// Entries are matched by position, so the order here must follow the table type, with the empty
// first entry kept. Constant initialisation has the table ready before any dynamic initialiser
// runs.
constinit const V8TableData<V8InitTable> V8InitOperations = {
    V8_TABLE_PREFIX(0){{}, OpInit, OpSetMemManager, OpGetInfo, OpDone},
};

// Several neighbours share a signature, such as OpIsPropReadable and OpIsPropWritable, so swapping
// them would compile and answer the wrong question.
constinit const V8TableData<V8LanguageExtenderTable> V8LanguageOperations = {
    V8_TABLE_PREFIX(1){
        {},           OpRegisterExtensionAs, OpGetNProps,   OpFindProp,         OpGetPropName,
        OpGetPropVal, OpSetPropVal,          OpIsPropReadable, OpIsPropWritable, OpGetNMethods,
        OpFindMethod, OpGetMethodName,       OpGetNParams,  OpGetParamDefValue, OpHasRetVal,
        OpCallAsProc, OpCallAsFunc,
    },
};

// The prefix numbers run 0, 1, 2 over the three tables.
constinit const V8TableData<V8LocaleTable> V8LocaleOperations = {
    V8_TABLE_PREFIX(2){{}, OpSetLocale},
};
