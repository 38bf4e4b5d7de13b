// The two parameter readers over every type a host may pass. The value area
// around each value is filled with a pattern, so that a read of the wrong width
// shows.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "TestText.h"
#include "v8napi.h"

namespace {

// The order matters: the fill covers the whole variant, so value and type must come after it.
// Bytes past the value keep 0x5A: an int16_t of -300 is 0xFED4, and a 32-bit little-endian read
// would give 0x5A5AFED4 instead.
template <class T>
V8Variant Holding(uint32_t type, T value) {
    V8Variant v;
    std::memset(&v, 0x5A, sizeof v);
    std::memcpy(v.value, &value, sizeof value);
    v.vt = type;
    return v;
}

// The length is the caller's and need not match the text, which lets a case end short of the
// terminator or run past a zero byte. It is set after Holding, whose fill would otherwise stand as
// the length.
V8Variant Narrow(const char* text, uint32_t length, uint32_t type = VTYPE_PSTR) {
    V8Variant v = Holding(type, const_cast<char*>(text));
    v.strLen = length;
    return v;
}

// A null text is fine here, since only the pointer itself is copied.
V8Variant Wide(const char16_t* text, uint32_t length) {
    V8Variant v = Holding(VTYPE_PWSTR, const_cast<char16_t*>(text));
    v.wstrLen = length;
    return v;
}

// Measures up to the first zero unit, so it needs a non-null text. Null texts and those with a
// zero inside must use the form with a length.
V8Variant Wide(const char16_t* text) {
    return Wide(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
}

TEST(IntegerReader, EveryType) {
    struct Case {
        const char* what;
        V8Variant value;
        int32_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut toward zero. A real within 64 bits keeps its low 32: 3000000000 -
    // 4294967296 = -1294967296; 1e19 does not fit 64 bits and gives 0. UI4 and UINT hold 7 and
    // EMPTY holds 5, so their 0 shows that the type decides, not the bytes.
    const Case cases[] = {
        {"I2", Holding<int16_t>(VTYPE_I2, -300), -300},
        {"I2 max", Holding<int16_t>(VTYPE_I2, 32767), 32767},
        {"I2, flags above the type code", Holding<int16_t>(0x2000 | VTYPE_I2, -5), -5},
        {"I4", Holding<int32_t>(VTYPE_I4, INT_MIN), INT_MIN},
        {"ERROR", Holding<int32_t>(VTYPE_ERROR, -7), -7},
        {"R4 negative", Holding(VTYPE_R4, -2.7f), -2},
        {"R4 positive", Holding(VTYPE_R4, 2.9f), 2},
        {"R8 negative", Holding(VTYPE_R8, -2.7), -2},
        {"R8 below one", Holding(VTYPE_R8, -0.5), 0},
        {"R8 past 32 bits keeps the low 32", Holding(VTYPE_R8, 3e9), -1294967296},
        {"R8 past 32 bits, negative", Holding(VTYPE_R8, -3e9), 1294967296},
        {"R8 past 64 bits", Holding(VTYPE_R8, 1e19), 0},
        {"R8 not a number", Holding(VTYPE_R8, nan), 0},
        {"DATE", Holding(VTYPE_DATE, 45000.75), 45000},
        {"UI1", Holding<uint8_t>(VTYPE_UI1, 200), 200},
        {"EMPTY", Holding<int32_t>(VTYPE_EMPTY, 5), 0},
        {"BOOL", Holding(VTYPE_BOOL, true), 0},
        {"PSTR of digits", Narrow("42", 2), 0},
        {"UI4", Holding<uint32_t>(VTYPE_UI4, 7), 0},
        {"UINT", Holding<uint32_t>(VTYPE_UINT, 7), 0},
        {"BLOB", Narrow("42", 2, VTYPE_BLOB), 0},
        {"INTERFACE", Holding<void*>(VTYPE_INTERFACE, nullptr), 0},
        {"PWSTR", Wide(u"42"), 42},
        {"PWSTR null", Wide(nullptr, 3), 0},
        // A text is its first wstrLen units, cut at an earlier zero unit.
        {"PWSTR cut at a zero unit inside wstrLen", Wide(u"12\0" u"34", 5), 12},
        {"PWSTR longer than wstrLen", Wide(u"1234", 2), 12},
        {"PWSTR of length 0", Wide(u"42", 0), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(V8ReadInt(c.value), c.expected) << c.what;
}

// The accepted form is leading spaces, at most one sign, an optional hexadecimal prefix ($, x or
// 0x in either case), then digits up to the very end. Anything else gives 0, which a caller cannot
// tell from a real zero.
TEST(IntegerReader, TextAsThePlatformReadsIt) {
    struct Case {
        const char16_t* text;
        int32_t expected;
    };
    // Decimal text must fit a signed 32-bit integer, so 2147483648 gives 0. Hexadecimal may fill
    // all 32 bits, so $FFFFFFFF is -1 while $100000000 gives 0; leading zeros do not count toward
    // that limit. The prefix takes exactly one zero, so 00x10 fails, and a digit outside ASCII is
    // no digit.
    const Case cases[] = {
        {u"42", 42},          {u" 42", 42},         {u"   42", 42},        {u"+42", 42},
        {u"-42", -42},        {u" -42", -42},       {u"00042", 42},        {u"0", 0},
        {u"-0", 0},           {u"2147483647", INT_MAX},                    {u"-2147483648", INT_MIN},
        {u"$FF", 255},        {u"$ff", 255},        {u"xFF", 255},         {u"XfF", 255},
        {u"0xFF", 255},       {u"0XFF", 255},       {u" 0x1a", 26},        {u"-$10", -16},
        {u"+x10", 16},        {u"$FFFFFFFF", -1},   {u"$80000000", INT_MIN},
        {u"$000000000001", 1},
        // No integer, so 0.
        {u"", 0},             {u" ", 0},            {u"-", 0},             {u"+", 0},
        {u"42 ", 0},          {u"4 2", 0},          {u"- 42", 0},          {u"--42", 0},
        {u"+-42", 0},         {u"42a", 0},          {u"a42", 0},           {u"4.2", 0},
        {u"2147483648", 0},   {u"-2147483649", 0},  {u"99999999999999999999", 0},
        {u"$", 0},            {u"x", 0},            {u"0x", 0},            {u"$G", 0},
        {u"0x1G", 0},         {u"FF", 0},           {u"$100000000", 0},    {u"$ FF", 0},
        {u"00x10", 0},        {u"\x0661", 0},
    };
    for (const Case& c : cases) {
        // Named because the failure message needs its length as well.
        V8Variant v = Wide(c.text);
        EXPECT_EQ(V8ReadInt(v), c.expected)
            << "\"" << std::string(c.text, c.text + v.wstrLen) << "\"";
    }
}

TEST(StringReader, EveryType) {
    // Wide text is converted to the machine's code page, so the expected bytes for it depend on
    // where the test runs.
    const unsigned codePage = AnsiCodePage();
    struct Case {
        const char* what;
        V8Variant value;
        std::string expected;
    };
    // Narrow text passes through byte for byte, while wide text is converted, with "?" for a
    // character the code page lacks. Both end at the given length or at an earlier zero. Other
    // types give an empty string: the integer 42 is not turned into digits, and a BLOB is not read
    // although it holds the same pointer and length as a PSTR.
    const Case cases[] = {
        {"PSTR", Narrow("NPP", 3), "NPP"},
        {"PSTR exactly strLen bytes", Narrow("NPPX", 3), "NPP"},
        {"PSTR cut at a zero byte inside strLen", Narrow("NP\0P", 4), "NP"},
        {"PSTR of length 0", Narrow("NPP", 0), ""},
        {"PSTR bytes unchanged", Narrow("\xCA\xCA\xD2\xFF", 4), "\xCA\xCA\xD2\xFF"},
        {"PSTR null", Narrow(nullptr, 5), ""},
        {"PWSTR", Wide(u"NPP"), "NPP"},
        {"PWSTR exactly wstrLen units", Wide(u"NPPX", 3), "NPP"},
        {"PWSTR cut at a zero unit inside wstrLen", Wide(u"N\0P", 3), "N"},
        {"PWSTR empty", Wide(u""), ""},
        {"PWSTR null", Wide(nullptr, 3), ""},
        {"PWSTR Russian", Wide(u"Порядковый номер Ёё"),
         InCodePage("Порядковый номер Ёё", codePage)},
        {"PWSTR outside the code page", Wide(u"a中b"), codePage == 65001 ? "a中b" : "a?b"},
        {"I4", Holding<int32_t>(VTYPE_I4, 42), ""},
        {"BOOL", Holding(VTYPE_BOOL, true), ""},
        {"EMPTY", Holding<int32_t>(VTYPE_EMPTY, 0), ""},
        {"BLOB", Narrow("NPP", 3, VTYPE_BLOB), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(V8ReadAString(c.value), c.expected) << c.what;
}

}  // namespace
