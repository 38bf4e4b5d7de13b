// The table operations on a class with what the driver lacks: procedures,
// properties, default values, a name with Ё, and operations that throw. The
// bridge is linked in, the classes registered here, and both reached through
// the bridge's own exports as a host reaches them.
#include <stdexcept>
#include <tuple>

#include "TestSession.h"
#include "Vestrel.h"
#include "unicode.h"

namespace {

// A registered class with a handler of each shape: function, procedure and property accessor. Its
// fields record what arrived, so that a test can call through the host's side and then look at the
// object itself. The recording operations call Raise first, so a throwing one records nothing.
class Probe : public TV8UserObject {
public:
    static TV8UserObject* Create() { return new Probe; }

    // Makes every virtual operation and the property accessor throw.
    bool throwing = false;
    int32_t stored = 0;
    int doneCalls = 0;
    std::u16string localeSeen;

    bool Init() override {
        Raise();
        return true;
    }
    int32_t GetInfo() override {
        Raise();
        return 1234;
    }
    // Takes no argument: the name must already be in the inherited locale when this runs. The copy
    // in localeSeen proves that order.
    void SetLocale() override {
        Raise();
        localeSeen = locale;
    }
    void Done() override {
        Raise();
        ++doneCalls;
    }
    bool SetMemManager() override {
        Raise();
        return true;
    }

    bool Text(PV8Variant ret, PV8ParamArray, int32_t) { return V8SetString(ret, "text"); }
    // Mixes the value with the count, so that one number shows both arrived: 5 with one parameter
    // gives 1005, 6 gives 1006.
    bool Store(PV8ParamArray params, int32_t count) {
        stored = V8ReadInt(params[0]) + 1000 * count;
        return true;
    }
    // Fills the return variant before it throws, which leaves a block that somebody has to hand
    // back.
    bool Throw(PV8Variant ret, PV8ParamArray, int32_t) {
        V8SetString(ret, "half done");
        throw std::runtime_error("handler");
    }
    // Throws an int, which a handler for std::exception alone would let through.
    bool ThrowInProc(PV8ParamArray, int32_t) { throw 1; }
    // One accessor for both directions, shared by the properties Value and Counter; get tells
    // which way the value goes.
    bool Value(PV8Variant value, bool get) {
        Raise();
        if (get) V8SetInt(value, stored);
        else stored = V8ReadInt(*value);
        return true;
    }

private:
    void Raise() const {
        if (throwing) throw std::runtime_error("virtual operation");
    }
};

const char16_t kDefaultText[] = u"по умолчанию";

// The order of the calls gives the methods their numbers, from 0, and the properties theirs.
// ProbeMethod and the property numbers in the tests rely on it, so a new entry belongs at the end.
void RegisterProbe(TClassRegList& classes) {
    TClassReg* cls = classes.RegisterClass(&Probe::Create, u"ProbeExtension", u"Probe");
    TDefParamList& defaults = cls->AddFunc(u"Text", u"Текст", &Probe::Text, 4)->DefParams;
    // Out of order: a default is found by its parameter number, not its place.
    defaults.AddBool(true, 4);
    // Parameters count from 1 here and from 0 in the host's calls: the 7 given for parameter 1
    // comes back from GetParamDefValue at position 0.
    defaults.AddWString(kDefaultText, 2);
    defaults.AddInt(7, 1);
    defaults.AddAString("ansi", 3);
    cls->AddProc(u"Store", u"Сохранить", &Probe::Store, 1);
    cls->AddFunc(u"Throw", u"Бросить", &Probe::Throw, 0);
    cls->AddProc(u"ThrowInProc", u"БроситьВПроцедуре", &Probe::ThrowInProc, 0);
    cls->AddProc(u"Tree", u"Ёлка", &Probe::Store, 1);
    // Matches method 0's names too; the lower number wins.
    cls->AddFunc(u"TEXT", u"Другой", &Probe::Text, 0);
    cls->AddProp(u"Value", u"Значение", true, true, &Probe::Value);
    // Readable by its flag but without an accessor, so reading it has to fail in the bridge
    // itself.
    cls->AddProperty(u"Bare", u"Голое", true, false, nullptr);
    cls->AddProp(u"Counter", u"Счётчик", false, true, &Probe::Value);
}

// Follows the order of the AddFunc and AddProc calls in RegisterProbe.
enum ProbeMethod { kText, kStore, kThrow, kThrowInProc, kTree, kOtherText };

V8Library& InProcessLibrary() {
    // The static makes the registration happen once however many sessions are opened; a second run
    // would add the classes again. V8BridgeLoad comes before the first use of the class list.
    static const bool registered = [] {
        V8BridgeLoad();
        RegisterVestrel(*V8ClassList());
        RegisterProbe(*V8ClassList());
        return true;
    }();
    static V8Library library(&GetClassNames, &GetClassObject, &DestroyObject,
                             &SetPlatformCapabilities);
    (void)registered;
    return library;
}

struct ProbeSession : TestSession {
    ProbeSession() : TestSession(InProcessLibrary(), u"Probe") {}
    // The cast holds because the session asks for the class "Probe", whose factory is
    // Probe::Create.
    Probe& probe() { return *static_cast<Probe*>(V8ObjectOf(object.Interface())); }
};


TEST(Dispatch, VirtualOperationsSeeWhatTheHostPassed) {
    ProbeSession s;
    Probe& probe = s.probe();
    EXPECT_EQ(probe.ClassReg->NatApiClassName, u"Probe");
    EXPECT_EQ(probe.V8, HostConnection());
    EXPECT_EQ(probe.V8MM, s.memory.Manager());
    EXPECT_EQ(s.object.GetInfo(), 1234);
    s.object.SetLocale(u"ru_RU");
    EXPECT_EQ(probe.locale, u"ru_RU");
    EXPECT_EQ(probe.localeSeen, u"ru_RU");
    s.object.Done();
    EXPECT_EQ(probe.doneCalls, 1);
}

TEST(Dispatch, TheDriverKeepsTheLocale) {
    TestSession s(InProcessLibrary(), u"TMyClass");
    TV8UserObject& driver = *V8ObjectOf(s.object.Interface());
    for (const char16_t* locale : {u"ru_RU", u"en", u""}) {
        s.object.SetLocale(locale);
        EXPECT_EQ(driver.locale, locale);
    }
    s.object.SetLocale(nullptr);
    EXPECT_EQ(driver.locale, u"");
}

// Each operation of a throwing object must come back as an ordinary result: false, or 0 for
// GetInfo. No exception may cross into the host.
TEST(Dispatch, AnErrorBecomesTheFailureResult) {
    ProbeSession s;
    s.probe().throwing = true;
    EXPECT_FALSE(s.object.Init(HostConnection()));
    EXPECT_FALSE(s.object.SetMemManager(s.memory.Manager()));
    EXPECT_EQ(s.object.GetInfo(), 0);
    // These two return nothing, so the test is that control comes back at all.
    s.object.SetLocale(u"ru_RU");
    s.object.Done();
    V8Variant value = HostEmpty();
    EXPECT_FALSE(s.object.GetPropVal(0, &value));
    EXPECT_FALSE(s.object.SetPropVal(0, &value));

    // What a handler put in the return variant before it threw is the host's;
    // the scratch variant of CallAsProc is handed back.
    for (v8long method : {kThrow, kThrowInProc}) {
        V8Variant ret = HostEmpty();
        EXPECT_FALSE(s.object.CallAsFunc(method, &ret, nullptr, 0)) << method;
        s.memory.Release(ret);
        EXPECT_FALSE(s.object.CallAsProc(method, nullptr, 0)) << method;
    }
    // Counts both loops' texts: "half done" from CallAsFunc was released above, the one from
    // CallAsProc by the bridge.
    EXPECT_EQ(s.memory.LiveBlocks(), 0u);
    s.probe().throwing = false;
}

TEST(Dispatch, EitherShapeThroughEitherCall) {
    ProbeSession s;
    V8Variant param = HostInt(5);
    EXPECT_TRUE(s.object.CallAsProc(kStore, &param, 1));
    EXPECT_EQ(s.probe().stored, 1005);

    // A procedure called as a function leaves the return variant as it was.
    V8Variant ret = Sentinel();
    const V8Variant before = ret;
    param = HostInt(6);
    EXPECT_TRUE(s.object.CallAsFunc(kStore, &ret, &param, 1));
    EXPECT_EQ(s.probe().stored, 1006);
    EXPECT_TRUE(SameBytes(ret, before));

    // A function called as a statement: its value goes back to the host.
    size_t allocations = s.memory.Allocations();
    V8Variant unused[4] = {HostEmpty(), HostEmpty(), HostEmpty(), HostEmpty()};
    EXPECT_TRUE(s.object.CallAsProc(kText, unused, 4));
    // One allocation and no live block: the text was really made, then freed, rather than skipped.
    EXPECT_EQ(s.memory.Allocations(), allocations + 1);
    EXPECT_EQ(s.memory.LiveBlocks(), 0u);

    EXPECT_TRUE(s.object.HasRetVal(kText));
    EXPECT_FALSE(s.object.HasRetVal(kStore));
}

TEST(Dispatch, PropertiesGoThroughTheirAccessor) {
    ProbeSession s;
    EXPECT_EQ(s.object.GetNProps(), 3);
    struct Flags {
        bool readable, writable;
    };
    // In the order of registration: Value, Bare, Counter.
    const Flags flags[] = {{true, true}, {true, false}, {false, true}};
    for (v8long p = 0; p < 3; ++p) {
        EXPECT_EQ(s.object.IsPropReadable(p), flags[p].readable) << p;
        EXPECT_EQ(s.object.IsPropWritable(p), flags[p].writable) << p;
    }
    // Kind 0 asks for the first name and any other for the localized one, hence the -1. The name
    // comes in a block from the host's memory manager, which the caller frees.
    for (auto [p, kind, name] : {std::tuple{0, 0, u"Value"}, std::tuple{0, 1, u"Значение"},
                                 std::tuple{2, -1, u"Счётчик"}}) {
        const WCHAR_T* got = s.object.GetPropName(p, kind);
        ASSERT_TRUE(s.memory.Owns(got));
        EXPECT_EQ(std::u16string_view(got), name);
        s.memory.Free(const_cast<WCHAR_T*>(got));
    }

    // The bridge hands the value to the accessor and leaves it to it.
    V8Variant value = HostInt(41);
    const V8Variant given = value;
    EXPECT_TRUE(s.object.SetPropVal(0, &value));
    EXPECT_EQ(s.probe().stored, 41);
    EXPECT_TRUE(SameBytes(value, given));

    value = HostEmpty();
    EXPECT_TRUE(s.object.GetPropVal(0, &value));
    EXPECT_EQ(value.vt, VTYPE_I4);
    EXPECT_EQ(value.lVal, 41);

    // Without an accessor: GetPropVal writes the type word only.
    value = Sentinel();
    V8Variant expected = value;
    // The sentinel with only its type word changed: a bridge that cleared the whole variant would
    // fail the comparison.
    expected.vt = VTYPE_EMPTY;
    EXPECT_FALSE(s.object.GetPropVal(1, &value));
    EXPECT_TRUE(SameBytes(value, expected));
    value = Sentinel();
    EXPECT_FALSE(s.object.SetPropVal(1, &value));
    EXPECT_TRUE(SameBytes(value, Sentinel()));
}

TEST(Dispatch, DefaultValuesArriveInHostBlocks) {
    ProbeSession s;
    V8Variant values[4];
    for (v8long n = 0; n < 4; ++n) {
        values[n] = Sentinel();
        EXPECT_TRUE(s.object.GetParamDefValue(kText, n, &values[n])) << n;
    }
    EXPECT_EQ(values[0].vt, VTYPE_I4);
    EXPECT_EQ(values[0].lVal, 7);
    EXPECT_EQ(values[1].vt, VTYPE_PWSTR);
    EXPECT_TRUE(s.memory.Owns(values[1].pwstrVal));
    EXPECT_EQ(WideOf(values[1]), kDefaultText);
    EXPECT_EQ(values[2].vt, VTYPE_PSTR);
    EXPECT_TRUE(s.memory.Owns(values[2].pstrVal));
    EXPECT_EQ(AnsiOf(values[2]), "ansi");
    EXPECT_EQ(values[3].vt, VTYPE_BOOL);
    EXPECT_TRUE(values[3].bVal);
    // The wide and the narrow default lie in blocks of the host's, so the host releases them like
    // any other text.
    for (V8Variant& v : values) s.memory.Release(v);

    // No value at that position: the type word alone becomes empty.
    V8Variant expected = Sentinel();
    expected.vt = VTYPE_EMPTY;
    // One past the last parameter, a negative position, and a real parameter that was given no
    // default. All three count as success with an empty value, not as failure.
    for (auto [method, n] : {std::pair{kText, 4}, std::pair{kText, -1}, std::pair{kStore, 0}}) {
        V8Variant value = Sentinel();
        EXPECT_TRUE(s.object.GetParamDefValue(method, n, &value)) << method << " " << n;
        EXPECT_TRUE(SameBytes(value, expected)) << method << " " << n;
    }
}

TEST(Dispatch, NamesMatchInAnyCaseAndTheLowestNumberWins) {
    ProbeSession s;
    struct Case {
        const char16_t* name;
        v8long method, property;
    };
    // Ё and Е are different letters here, so "Елка" and "Счетчик" find nothing. "TEXT" fits
    // methods 0 and 5 and gives 0, while "другой" belongs to 5 alone. The trailing space in "Store
    // " is not trimmed.
    const Case cases[] = {
        {u"Text", kText, -1},        {u"TEXT", kText, -1},       {u"текст", kText, -1},
        {u"ТЕКСТ", kText, -1},       {u"другой", kOtherText, -1}, {u"tree", kTree, -1},
        {u"ёлка", kTree, -1},        {u"ЁЛКА", kTree, -1},       {u"Елка", -1, -1},
        {u"Store ", -1, -1},         {u"", -1, -1},              {u"VALUE", -1, 0},
        {u"значение", -1, 0},        {u"СЧЁТЧИК", -1, 2},        {u"счётчик", -1, 2},
        {u"Счетчик", -1, -1},        {u"counter", -1, 2},
    };
    for (const Case& c : cases) {
        std::string shown = Utf16ToUtf8(c.name);
        // Each name goes through both look-ups, which also shows that a method's name finds no
        // property and the reverse.
        EXPECT_EQ(s.object.FindMethod(c.name), c.method) << shown;
        EXPECT_EQ(s.object.FindProp(c.name), c.property) << shown;
    }
    EXPECT_EQ(s.object.FindMethod(nullptr), -1);
    EXPECT_EQ(s.object.FindProp(nullptr), -1);
}

}  // namespace
