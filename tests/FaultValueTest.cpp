// The value of a fault's key as the driver reads it, and as vestrel-host
// stores it.
#include <gtest/gtest.h>

#include "Faults.h"
#include "unicode.h"

namespace {

TEST(FaultValue, CountAndTextOrAllText) {
    struct Case {
        std::u16string value;
        std::optional<Fault> fault;
    };
    // Only digits before the first semicolon, up to the largest int32, make a count. 2147483647
    // counts, while 2147483648 turns the whole value into text, as a space or a minus sign does. A
    // count of zero, also written 00, arms nothing.
    const Case cases[] = {
        {u"3;Нет бумаги", Fault{3, u"Нет бумаги"}},
        {u"1;", Fault{1, u""}},
        {u"2147483647;x;y", Fault{2147483647, u"x;y"}},
        {u"Нет бумаги", Fault{std::nullopt, u"Нет бумаги"}},
        {u"", Fault{std::nullopt, u""}},
        {u";x", Fault{std::nullopt, u";x"}},
        {u"2 ;x", Fault{std::nullopt, u"2 ;x"}},
        {u"-1;x", Fault{std::nullopt, u"-1;x"}},
        {u"2147483648;x", Fault{std::nullopt, u"2147483648;x"}},
        {u"0;x", std::nullopt},
        {u"00;x", std::nullopt},
    };
    for (const Case& c : cases) {
        IniFile file;
        ASSERT_TRUE(file.Write(kFaultSection, "ProcessCheck", c.value));
        // The key went in as ProcessCheck, so this lookup also shows that case is ignored.
        EXPECT_EQ(ArmedFault(file, "processcheck"), c.fault) << Utf16ToUtf8(c.value);
        EXPECT_EQ(ArmedFault(file, "OpenShift"), std::nullopt);
    }
}

TEST(FaultValue, ArmingReplacesEveryKeyOfTheMethodOrChangesNothing) {
    // A Windows-1251 file, on Linux too.
    const std::string before = "; \xCA\xCA\xD2\r\n[FAULTS]\r\nprocesscheck\r\nPROCESSCHECK=1;a\r\nOpen=b\r\n";
    IniFile file(before);
    // Both old spellings go, even the one without an equals sign, and the new key ends the section
    // in the file's own encoding.
    EXPECT_EQ(ArmFault(file, "ProcessCheck", {2, u"Нет"}), Arming::Done);
    EXPECT_EQ(file.Bytes(),
              "; \xCA\xCA\xD2\r\n[FAULTS]\r\nOpen=b\r\nProcessCheck=2;\xCD\xE5\xF2\r\n");

    file = IniFile(before);
    // Stored without a count, 5;x would read back as five failures with text x.
    EXPECT_EQ(ArmFault(file, "ProcessCheck", {std::nullopt, u"5;x"}), Arming::ReadsAsCount);
    EXPECT_EQ(ArmFault(file, "ProcessCheck", {std::nullopt, u"a\rb"}), Arming::NotOneLine);
    // Windows-1251 has no bytes for these characters.
    EXPECT_EQ(ArmFault(file, "ProcessCheck", {1, u"日本"}), Arming::NotInEncoding);
    EXPECT_EQ(file.Bytes(), before);

    DisarmFault(file, "ProcessCheck");
    EXPECT_EQ(file.Bytes(), "; \xCA\xCA\xD2\r\n[FAULTS]\r\nOpen=b\r\n");
}

}  // namespace
