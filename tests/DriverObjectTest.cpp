// The driver object through our host: what it says about itself, its method
// table, name look-up, numbers out of range, calls the platform may make
// without a memory manager or with one that refuses, and texts that end where
// the host's readable memory does.
#include <climits>
#include <cstring>
#include <filesystem>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "ExpectedAnswer.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"
#include "unicode.h"

namespace {

struct MethodRow {
    const char16_t* name;
    const char16_t* localized;
    v8long params;
};

// The index of a row is the method's number, and the tests below use it so. A row in the wrong
// place fails MethodTableInOrder; params also drives the calls with too few parameters.
const MethodRow kMethods[] = {
    {u"GetVersion", u"ПолучитьНомерВерсии", 0},
    {u"GetDescription", u"ПолучитьОписание", 7},
    {u"GetLastError", u"ОписаниеОшибки", 1},
    {u"GetParameters", u"ПолучитьПараметры", 1},
    {u"SetParameter", u"УстановитьПараметр", 2},
    {u"GetParameter", u"ПолучитьПараметр", 1},
    {u"Open", u"Подключить", 1},
    {u"Close", u"Отключить", 1},
    {u"DeviceTest", u"ТестУстройства", 2},
    {u"GetAdditionalActions", u"ПолучитьДополнительныеДействия", 1},
    {u"GetDataKKT", u"ПолучитьПараметрыККТ", 2},
    {u"OperationFN", u"ОперацияФН", 3},
    {u"OpenShift", u"ОткрытьСмену", 5},
    {u"CloseShift", u"ЗакрытьСмену", 5},
    {u"ProcessCheck", u"СформироватьЧек", 7},
    {u"ProcessCorrectionCheck", u"СформироватьЧекКоррекции", 6},
    {u"PrintTextDocument", u"НапечататьТекстовыйДокумент", 2},
    {u"CashInOutcome", u"НапечататьЧекВнесенияВыемки", 3},
    {u"PrintXReport", u"НапечататьОтчетБезГашения", 2},
    {u"GetCurrentStatus", u"ПолучитьТекущееСостояние", 5},
    {u"ReportCurrentStatusOfSettlements", u"ОтчетОТекущемСостоянииРасчетов", 3},
    {u"OpenCashDrawer", u"ОткрытьДенежныйЯщик", 1},
    {u"GetLineLength", u"ПолучитьШиринуСтроки", 2},
};

enum class Case { Upper, Lower, Toggled };

// Latin and Russian letters in the other case.
std::u16string InCase(std::u16string_view text, Case wanted) {
    std::u16string out(text);
    for (char16_t& c : out) {
        // ё and Ё lie outside the runs а to я and А to Я, so they are tested on their own.
        bool lower = (c >= u'a' && c <= u'z') || (c >= u'а' && c <= u'я') || c == u'ё';
        bool upper = (c >= u'A' && c <= u'Z') || (c >= u'А' && c <= u'Я') || c == u'Ё';
        // Toggled passes both this test and the next, so each letter changes sides. Both answers
        // are taken before c changes; otherwise a letter just raised could be lowered again.
        bool toUpper = lower && wanted != Case::Lower;
        bool toLower = upper && wanted != Case::Upper;
        // The two cases lie 0x20 apart, as а (0x430) and А (0x410) do. ё (0x451) and Ё (0x401) are
        // 0x50 apart and need a case of their own.
        if (toUpper) c = c == u'ё' ? u'Ё' : static_cast<char16_t>(c - 0x20);
        if (toLower) c = c == u'Ё' ? u'ё' : static_cast<char16_t>(c + 0x20);
    }
    return out;
}


TEST(DriverObject, AnswersAboutItself) {
    TestSession s;
    EXPECT_EQ(s.object.GetInfo(), 2000);
    EXPECT_EQ(s.object.GetNProps(), 0);
    EXPECT_EQ(s.object.GetNMethods(), 23);

    WCHAR_T* name = nullptr;
    EXPECT_TRUE(s.object.RegisterExtensionAs(&name));
    ASSERT_TRUE(s.memory.Owns(name));
    // Eight letters and the terminator, two bytes each: 9 * 2 = 18. The comparison below takes 9
    // units as well, so it checks the terminator too.
    EXPECT_EQ(s.memory.BlockSize(name), 18u);
    EXPECT_EQ(std::u16string_view(name, 9), std::u16string_view(u"TVestrel", 9));
    s.memory.Free(name);
}

TEST(DriverObject, MethodTableInOrder) {
    TestSession s;
    ASSERT_EQ(s.object.GetNMethods(), v8long(std::size(kMethods)));
    for (v8long m = 0; m < v8long(std::size(kMethods)); ++m) {
        const MethodRow& row = kMethods[m];
        SCOPED_TRACE(Utf16ToUtf8(row.name));
        // Only kind 0 gives the first name; the others, even negative or huge, give the localized
        // one.
        for (v8long kind : {0, 1, 2, -1, INT_MAX}) {
            const WCHAR_T* got = s.object.GetMethodName(m, kind);
            ASSERT_TRUE(s.memory.Owns(got)) << "kind " << kind;
            EXPECT_EQ(std::u16string_view(got), kind == 0 ? row.name : row.localized);
            s.memory.Free(const_cast<WCHAR_T*>(got));
        }
        EXPECT_EQ(s.object.GetNParams(m), row.params);
        EXPECT_TRUE(s.object.HasRetVal(m));
        for (const char16_t* name : {row.name, row.localized}) {
            EXPECT_EQ(s.object.FindMethod(name), m);
            // Upper and lower case alone would miss a look-up that handles just one direction; the
            // toggled form mixes both within a name.
            for (Case c : {Case::Upper, Case::Lower, Case::Toggled}) {
                std::u16string variant = InCase(name, c);
                EXPECT_EQ(s.object.FindMethod(variant.c_str()), m) << Utf16ToUtf8(variant);
            }
        }
    }
}

TEST(DriverObject, UnknownNamesAreNotFound) {
    TestSession s;
    // Names cut short, made longer or with spaces, then names that belong to something else: a
    // driver parameter and the classes. None may match a method by prefix or after trimming.
    for (const char16_t* name :
         {u"", u"GetVersio", u"GetVersion ", u" GetVersion", u"Get Version", u"GetVersion2",
          u"ПолучитьНомерВерсии1", u"ПолучитьПараметрыКК", u"NPP", u"TMyClass", u"TVestrel"})
        EXPECT_EQ(s.object.FindMethod(name), -1) << Utf16ToUtf8(name);
    EXPECT_EQ(s.object.FindMethod(nullptr), -1);
}

TEST(DriverObject, NoParameterHasADefaultValue) {
    TestSession s;
    V8Variant expected = Sentinel();
    expected.vt = VTYPE_EMPTY;
    for (v8long m = 0; m < v8long(std::size(kMethods)); ++m) {
        // The first and last parameter, one past the last, a negative and a far position. For a
        // method without parameters, params - 1 is -1 again, which does no harm.
        for (v8long n : {v8long(0), kMethods[m].params - 1, kMethods[m].params, v8long(-1), v8long(100)}) {
            V8Variant value = Sentinel();
            EXPECT_TRUE(s.object.GetParamDefValue(m, n, &value)) << m << " " << n;
            EXPECT_TRUE(SameBytes(value, expected)) << m << " " << n;
        }
    }
    EXPECT_EQ(s.memory.Allocations(), 0u);
}

TEST(DriverObject, NumbersOutOfRangeFailAndTouchNothing) {
    TestSession s;
    // One variant without a host block and one with: a call that wrote a result or freed the text
    // would show in the bytes or in the allocation count.
    V8Variant variants[2] = {Sentinel(), s.Text("host's")};
    const V8Variant before[2] = {variants[0], variants[1]};
    size_t allocations = s.memory.Allocations();
    // 23 is the first number past the table, since the methods run from 0 to 22.
    for (v8long n : {-1, 23, 24, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(s.object.GetMethodName(n, 0), nullptr);
        EXPECT_EQ(s.object.GetMethodName(n, 1), nullptr);
        EXPECT_EQ(s.object.GetNParams(n), 0);
        EXPECT_FALSE(s.object.HasRetVal(n));
        EXPECT_FALSE(s.object.GetParamDefValue(n, 0, &variants[0]));
        EXPECT_FALSE(s.object.CallAsFunc(n, &variants[0], &variants[1], 1));
        EXPECT_FALSE(s.object.CallAsProc(n, &variants[0], 2));
    }
    // The driver has no properties, so 0 is already out of range.
    for (v8long p : {-1, 0, 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(p);
        EXPECT_EQ(s.object.GetPropName(p, 0), nullptr);
        EXPECT_EQ(s.object.GetPropName(p, 1), nullptr);
        EXPECT_FALSE(s.object.GetPropVal(p, &variants[0]));
        EXPECT_FALSE(s.object.SetPropVal(p, &variants[1]));
        EXPECT_FALSE(s.object.IsPropReadable(p));
        EXPECT_FALSE(s.object.IsPropWritable(p));
    }
    EXPECT_EQ(s.object.FindProp(u"GetVersion"), -1);
    EXPECT_TRUE(SameBytes(variants[0], before[0]));
    EXPECT_TRUE(SameBytes(variants[1], before[1]));
    // Compared with the count taken above, not with 0, as the text in variants[1] took a block
    // itself.
    EXPECT_EQ(s.memory.Allocations(), allocations);
    s.memory.Release(variants[1]);
}

// The array holds every parameter, but the call says fewer, or gives none: the
// call is refused before the handler could read or write past the count.
TEST(DriverObject, CallsShortOfParametersFailAndTouchNothing) {
    TestSession s;
    // The longest method takes 7 parameters, which leaves index 7 for the return variant.
    std::vector<V8Variant> variants(8, Sentinel());
    variants[1] = s.Text("host's");
    const std::vector<V8Variant> before = variants;
    size_t allocations = s.memory.Allocations();
    for (v8long m = 0; m < 23; ++m) {
        SCOPED_TRACE(Utf16ToUtf8(kMethods[m].name));
        std::vector<v8long> counts = {-1, INT_MIN};
        // Every count below the full one. GetVersion takes none, so it is tried with the two
        // negative counts only.
        for (v8long n = 0; n < kMethods[m].params; ++n) counts.push_back(n);
        for (v8long n : counts) {
            EXPECT_FALSE(s.object.CallAsFunc(m, &variants[7], variants.data(), n)) << n;
            EXPECT_FALSE(s.object.CallAsProc(m, variants.data(), n)) << n;
        }
        for (v8long n : {kMethods[m].params, kMethods[m].params + 1}) {
            // Without parameters a null array is a valid call, as for GetVersion, so there is
            // nothing to refuse.
            if (n == 0) continue;
            EXPECT_FALSE(s.object.CallAsFunc(m, &variants[7], nullptr, n)) << n;
            EXPECT_FALSE(s.object.CallAsProc(m, nullptr, n)) << n;
        }
    }
    for (size_t i = 0; i < variants.size(); ++i) EXPECT_TRUE(SameBytes(variants[i], before[i])) << i;
    EXPECT_EQ(s.memory.Allocations(), allocations);
    s.memory.Release(variants[1]);
}

TEST(DriverObject, SetLocaleTakesAnyName) {
    TestSession s;
    for (const char16_t* locale : {u"ru_RU", u"en", u"", static_cast<const char16_t*>(nullptr)}) {
        s.object.SetLocale(locale);
        // A call after each name, null included, shows that the object still works and not merely
        // that SetLocale returned.
        CallResult got = s.Call(u"GetVersion");
        EXPECT_TRUE(got.ok);
        EXPECT_TRUE(IsText(s.memory, got.ret, "1.0"));
    }
}

TEST(DriverObject, AFunctionCalledAsAStatementHandsItsValueBack) {
    TestSession s;
    size_t allocations = s.memory.Allocations();
    EXPECT_TRUE(s.object.CallAsProc(s.Method(u"GetVersion"), nullptr, 0));
    // One block made for "1.0" and none left: the value nobody asked for went back to the memory
    // manager.
    EXPECT_EQ(s.memory.Allocations(), allocations + 1);
    EXPECT_EQ(s.memory.LiveBlocks(), 0u);

    std::vector<V8Variant> params(7, HostEmpty());
    EXPECT_TRUE(s.object.CallAsProc(s.Method(u"GetDescription"), params.data(), 7));
    // Five more blocks: the texts in parameters 0, 1, 2 and 6, and the return value. Only the
    // return value is handed back by the call, so four stay live until the host releases them.
    EXPECT_EQ(s.memory.Allocations(), allocations + 1 + 5);
    EXPECT_EQ(s.memory.LiveBlocks(), 4u);
    EXPECT_TRUE(IsInt(params[3], 2004));
    for (V8Variant& p : params) s.memory.Release(p);
}

TEST(DriverObject, BeforeSetMemManagerTextsHaveNoData) {
    TestSession s(TestSession::Memory::NotGiven);
    WCHAR_T untouched[] = u"x";
    // Starts at something other than null, so that the null below must have been written by the
    // call.
    WCHAR_T* name = untouched;
    EXPECT_TRUE(s.object.RegisterExtensionAs(&name));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(s.object.GetMethodName(0, 0), nullptr);
    // Look-up needs no block from the host, so it works without a memory manager.
    EXPECT_EQ(s.object.FindMethod(u"getversion"), 0);

    CallResult description = s.CallWithEmpty(u"GetDescription");
    EXPECT_TRUE(description.ok);
    EXPECT_TRUE(IsTextWithoutData(description.ret));
    for (int position : {0, 1, 2, 6}) EXPECT_TRUE(IsTextWithoutData(description.params[position]));
    EXPECT_TRUE(IsInt(description.params[3], 2004));
    EXPECT_TRUE(IsBool(description.params[4], false));
    EXPECT_TRUE(IsBool(description.params[5], false));
    EXPECT_EQ(s.memory.Allocations(), 0u);

    // Given late, the memory manager serves from then on.
    ASSERT_TRUE(s.object.SetMemManager(s.memory.Manager()));
    CallResult version = s.Call(u"GetVersion");
    EXPECT_TRUE(IsText(s.memory, version.ret, "1.0"));
}

TEST(DriverObject, RefusedBlocksLeaveTextsWithoutDataAndTheCallSucceeds) {
    TestSession s;
    // GetDescription asks for five blocks: parameters 0, 1, 2 and 6, then the return value. The
    // first two are served and the other three refused, which is the 3 counted below. The number
    // and the flags need no block and arrive as usual.
    s.memory.RefuseAfter(2);
    CallResult got = s.CallWithEmpty(u"GetDescription");
    EXPECT_TRUE(got.ok);
    EXPECT_TRUE(IsText(s.memory, got.params[0], FixedText("Драйвер Vestrel")));
    EXPECT_TRUE(got.params[1].pstrVal != nullptr);
    EXPECT_TRUE(IsTextWithoutData(got.params[2]));
    EXPECT_TRUE(IsTextWithoutData(got.params[6]));
    EXPECT_TRUE(IsTextWithoutData(got.ret));
    EXPECT_TRUE(IsInt(got.params[3], 2004));
    EXPECT_EQ(s.memory.Refusals(), 3u);

    WCHAR_T* name = nullptr;
    // Still refused: the call reports success but gives a null name, while GetMethodName can only
    // return null.
    EXPECT_TRUE(s.object.RegisterExtensionAs(&name));
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(s.object.GetMethodName(0, 1), nullptr);
}

// A host text with its length and no terminator, whose last byte is the last
// readable one: a page of no access follows it on Windows; elsewhere it is a
// heap block of exactly its size, which AddressSanitizer guards.
class TextAtTheEdge {
public:
    // Puts the text right up against the guarded end, so reading one byte too many faults. With
    // pages of 4096 bytes, u"NPP" takes 6 bytes and starts at 4090 of the first page. strLen
    // counts characters, not bytes: 3 here. The address goes through pstrVal for both widths, and
    // type tells the reader which one it is.
    template <class Char>
    TextAtTheEdge(uint32_t type, std::basic_string_view<Char> text)
        : size_(text.size() * sizeof(Char)) {
#if defined(_WIN32)
        SYSTEM_INFO system;
        GetSystemInfo(&system);
        page_ = system.dwPageSize;
        base_ = static_cast<char*>(
            VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
        char* start = base_ + page_ - size_;
#else
        base_ = new char[size_];
        char* start = base_;
#endif
        std::memcpy(start, text.data(), size_);
        value_.vt = type;
        value_.pstrVal = start;
        value_.strLen = static_cast<uint32_t>(text.size());
    }
    // The object owns its memory, and a copy would free it a second time.
    TextAtTheEdge(const TextAtTheEdge&) = delete;
    TextAtTheEdge& operator=(const TextAtTheEdge&) = delete;
    ~TextAtTheEdge() {
#if defined(_WIN32)
        // MEM_RELEASE requires a size of 0 and gives back both pages at once.
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        delete[] base_;
#endif
    }
    const V8Variant& Value() const { return value_; }

private:
    size_t size_;
    char* base_ = nullptr;
    size_t page_ = 0;
    V8Variant value_{};
};

// The braces build the result in place, which a class that cannot be copied needs.
TextAtTheEdge Narrow(std::string_view text) { return {VTYPE_PSTR, text}; }
TextAtTheEdge Wide(std::u16string_view text) { return {VTYPE_PWSTR, text}; }

// The host keeps its own texts: the call's copy of them is not handed back.
void Forget(CallResult& call, size_t count) {
    for (size_t i = 0; i < count; ++i) call.params[i] = HostEmpty();
}

TEST(DriverObject, TextsWithoutTerminatorAreReadByTheirLength) {
    // Declared before the session, so it is destroyed after it and the profile lasts as long as
    // the driver object.
    TempProfile profile;
    TestSession s;
    // The parameter's name comes in both widths, while the value stays 16-bit. The text "12" is
    // read back as the number 12, so a length misread by one character would show even where the
    // memory is not guarded.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "16-bit" : "8-bit");
        TextAtTheEdge name = wide ? Wide(u"NPP") : Narrow("NPP");
        TextAtTheEdge number = Wide(u"12");
        CallResult set = s.Call(u"SetParameter", {name.Value(), number.Value()});
        Forget(set, 2);
        EXPECT_TRUE(set.ok);
        CallResult got = s.Call(u"GetParameter", {name.Value()});
        Forget(got, 1);
        EXPECT_TRUE(got.ok);
        EXPECT_TRUE(IsInt(got.ret, 12));
    }
    // A register number: the receipt goes to register 34's file.
    TextAtTheEdge number = Wide(u"34");
    std::vector<V8Variant> params(7, HostEmpty());
    params[0] = number.Value();
    CallResult receipt = s.Call(u"ProcessCheck", params);
    // Only the register number is the host's own text; the other parameters were filled by the
    // call and stay in the result.
    Forget(receipt, 1);
    EXPECT_TRUE(receipt.ok);
    EXPECT_TRUE(IsInt(receipt.params[3], 1));
    // The number in the file's name shows that "34" was read whole, with neither a digit lost nor
    // one added.
    EXPECT_TRUE(std::filesystem::is_regular_file(profile.StateFile(34)));
}

}  // namespace
