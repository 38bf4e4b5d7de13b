// The host's binary interface: what the platform and an add-in exchange.
// Shared by the library and by our own host, so both sides agree on one layout.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define V8_CALL __stdcall
#else
#define V8_CALL
#endif

#if defined(_WIN32)
#define V8_EXPORT extern "C" __declspec(dllexport)
#else
#define V8_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// 16-bit text is UTF-16 code units; the platform's own character type.
using WCHAR_T = char16_t;

#if defined(_WIN32)
// Numbers, counts and flags the host passes: 32-bit, as `long` is on Windows.
using v8long = int32_t;
using v8ulong = uint32_t;
// The host's interfaces begin their tables with one destructor slot...
#define V8_DESTRUCTOR_SLOTS 1
// ...and its variant's value area is 40 bytes.
#define V8_VALUE_BYTES 40
#else
// On Linux the host's interfaces are GCC classes: `long` is 64-bit, a virtual
// destructor takes two slots, and the variant's largest member is `struct tm`.
using v8long = long;
using v8ulong = unsigned long;
#define V8_DESTRUCTOR_SLOTS 2
#define V8_VALUE_BYTES 56
#endif
static_assert(sizeof(v8long) == sizeof(v8ulong));

enum V8TypeCode : uint32_t {
    VTYPE_EMPTY = 0,
    VTYPE_I2 = 2,
    VTYPE_I4 = 3,
    VTYPE_R4 = 4,
    VTYPE_R8 = 5,
    VTYPE_DATE = 6,
    VTYPE_PSTR = 8,
    VTYPE_INTERFACE = 9,
    VTYPE_ERROR = 10,
    VTYPE_BOOL = 11,
    VTYPE_UI1 = 14,
    VTYPE_UI4 = 16,
    VTYPE_UINT = 20,
    VTYPE_PWSTR = 22,
    VTYPE_BLOB = 23,
};
constexpr uint32_t VTYPE_MASK = 0xFFF;

struct V8Variant {
    union {
        int16_t shortVal;
        int32_t lVal;
        int32_t errCode;
        uint32_t ulVal;
        uint8_t ui8Val;
        float fltVal;
        double dblVal;
        double date;
        bool bVal;
        void* pInterfaceVal;
        struct {
            char* pstrVal;
            uint32_t strLen;
        };
        struct {
            WCHAR_T* pwstrVal;
            uint32_t wstrLen;
        };
        unsigned char value[V8_VALUE_BYTES];
    };
    uint32_t cbElements;
    uint32_t vt;
};
using PV8Variant = V8Variant*;
// A call's parameters: consecutive variants, parameter i at element i.
using PV8ParamArray = V8Variant*;

static_assert(sizeof(V8Variant) == V8_VALUE_BYTES + 8);
static_assert(offsetof(V8Variant, pstrVal) == 0);
static_assert(offsetof(V8Variant, strLen) == sizeof(void*));
static_assert(offsetof(V8Variant, wstrLen) == sizeof(void*));
static_assert(offsetof(V8Variant, cbElements) == V8_VALUE_BYTES);
static_assert(offsetof(V8Variant, vt) == V8_VALUE_BYTES + 4);
#if defined(_WIN32)
static_assert(sizeof(V8Variant) == 48);
#else
static_assert(sizeof(V8Variant) == 64 && sizeof(long) == 8);
#endif

inline uint32_t V8TypeOf(const V8Variant& v) { return v.vt & VTYPE_MASK; }

// A reference-counted interface held in a VTYPE_INTERFACE variant.
struct V8Unknown;
struct V8UnknownTable {
    void* QueryInterface;
    void* AddRef;
    uint32_t(V8_CALL* Release)(V8Unknown* self);
};
struct V8Unknown {
    const V8UnknownTable* table;
};

// The host's memory manager: its destructor slots are never called.
struct TV8MemoryManager;
struct TV8MemoryManagerTable {
    void* Destroy1[V8_DESTRUCTOR_SLOTS];
    bool(V8_CALL* AllocMemory)(TV8MemoryManager* self, void** pMemory, v8ulong ulCountByte);
    void(V8_CALL* FreeMemory)(TV8MemoryManager* self, void** pMemory);
};
struct TV8MemoryManager {
    const TV8MemoryManagerTable* table;
};
static_assert(offsetof(TV8MemoryManagerTable, AllocMemory) ==
              V8_DESTRUCTOR_SLOTS * sizeof(void*));
static_assert(offsetof(TV8MemoryManagerTable, FreeMemory) ==
              (V8_DESTRUCTOR_SLOTS + 1) * sizeof(void*));

// The host's connection: kept, never called, so its slots need no signatures.
struct TV8AddInDefBaseTable {
    void* Destroy1[V8_DESTRUCTOR_SLOTS];
    void* AddError;
    void* Read;
    void* Write;
    void* RegisterProfileAs;
    void* SetEventBufferDepth;
    void* GetEventBufferDepth;
    void* ExternalEvent;
    void* CleanEventBuffer;
    void* SetStatusLine;
    void* ResetStatusLine;
};
struct TV8AddInDefBase {
    const TV8AddInDefBaseTable* table;
};
static_assert(sizeof(TV8AddInDefBaseTable) == (V8_DESTRUCTOR_SLOTS + 10) * sizeof(void*));

// The three operation tables of an interface object. Each operation gets the
// address of its table's word in the interface object as `self`.
struct V8InitTable {
    void* Destructor[V8_DESTRUCTOR_SLOTS];
    bool(V8_CALL* Init)(void* self, TV8AddInDefBase* connection);
    bool(V8_CALL* setMemManager)(void* self, TV8MemoryManager* memory);
    v8long(V8_CALL* GetInfo)(void* self);
    void(V8_CALL* Done)(void* self);
};

struct V8LanguageExtenderTable {
    void* Destructor[V8_DESTRUCTOR_SLOTS];
    bool(V8_CALL* RegisterExtensionAs)(void* self, WCHAR_T** extensionName);
    v8long(V8_CALL* GetNProps)(void* self);
    v8long(V8_CALL* FindProp)(void* self, const WCHAR_T* name);
    const WCHAR_T*(V8_CALL* GetPropName)(void* self, v8long num, v8long nameKind);
    bool(V8_CALL* GetPropVal)(void* self, v8long num, V8Variant* value);
    bool(V8_CALL* SetPropVal)(void* self, v8long num, V8Variant* value);
    bool(V8_CALL* IsPropReadable)(void* self, v8long num);
    bool(V8_CALL* IsPropWritable)(void* self, v8long num);
    v8long(V8_CALL* GetNMethods)(void* self);
    v8long(V8_CALL* FindMethod)(void* self, const WCHAR_T* name);
    const WCHAR_T*(V8_CALL* GetMethodName)(void* self, v8long num, v8long nameKind);
    v8long(V8_CALL* GetNParams)(void* self, v8long num);
    bool(V8_CALL* GetParamDefValue)(void* self, v8long method, v8long param, V8Variant* value);
    bool(V8_CALL* HasRetVal)(void* self, v8long method);
    bool(V8_CALL* CallAsProc)(void* self, v8long method, V8Variant* params, v8long count);
    bool(V8_CALL* CallAsFunc)(void* self, v8long method, V8Variant* result, V8Variant* params,
                              v8long count);
};

struct V8LocaleTable {
    void* Destructor[V8_DESTRUCTOR_SLOTS];
    void(V8_CALL* SetLocale)(void* self, const WCHAR_T* locale);
};

static_assert(sizeof(V8InitTable) == (V8_DESTRUCTOR_SLOTS + 4) * sizeof(void*));
static_assert(sizeof(V8LanguageExtenderTable) == (V8_DESTRUCTOR_SLOTS + 16) * sizeof(void*));
static_assert(sizeof(V8LocaleTable) == (V8_DESTRUCTOR_SLOTS + 1) * sizeof(void*));
static_assert(offsetof(V8LanguageExtenderTable, FindMethod) ==
              (V8_DESTRUCTOR_SLOTS + 9) * sizeof(void*));
static_assert(offsetof(V8LanguageExtenderTable, CallAsFunc) ==
              (V8_DESTRUCTOR_SLOTS + 15) * sizeof(void*));

// A table as the library lays it out. Under GCC's layout the words before a
// table's address point hold the offset from the subobject to the whole object
// (-8 for table 1, -16 for table 2) and the type information.
template <class Table>
struct V8TableData {
#if !defined(_WIN32)
    intptr_t offsetToTop;
    const void* typeInfo;
#endif
    Table table;
};
#if defined(_WIN32)
#define V8_TABLE_PREFIX(k)
#else
#define V8_TABLE_PREFIX(k) -8 * (k), nullptr,
#endif

// The block handed to the host: three table pointers, a reserved word, and the
// add-in object three times, so every table's word finds it four words on.
struct V8InterfaceObject {
    const V8InitTable* initTable;
    const V8LanguageExtenderTable* languageTable;
    const V8LocaleTable* localeTable;
    void* reserved;
    void* object[3];
};
static_assert(sizeof(V8InterfaceObject) == 7 * sizeof(void*));
static_assert(offsetof(V8InterfaceObject, object) == 4 * sizeof(void*));

// The four exports, as the host resolves them by name. The capabilities level
// is an enumeration, so `int` on every build.
using V8GetClassNamesFn = const WCHAR_T* (*)();
using V8GetClassObjectFn = v8long (*)(const WCHAR_T* className, void** object);
using V8DestroyObjectFn = v8long (*)(void** object);
using V8SetPlatformCapabilitiesFn = v8long (*)(int32_t capabilities);
