// The archive's model: numbers, the two readers, receipts read leniently, their
// findings, and the shifts followed through an archive.
#include <gtest/gtest.h>

#include "Archive.h"
#include "Decimal.h"
#include "Findings.h"
#include "Json.h"
#include "Receipt.h"
#include "Xml.h"

namespace {

TEST(Decimal, ScalesExactlyAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        int scale;
        std::optional<int64_t> value;
    } cases[] = {
        {"45", 2, 4500},          {"45.5", 2, 4550},       {" 0.455 ", 6, 455000},
        {"1,25", 2, 125},         {"-200.5", 2, -20050},   {"0.005", 2, 1},
        {"-0.005", 2, -1},        {"0.0049", 2, 0},        {"1.5e3", 2, 150000},
        {"25E-1", 0, 3},          {"0.1", 2, 10},          {"999999999999999", 0, 999999999999999},
        {"1000000000000000", 0, std::nullopt},            {"", 2, std::nullopt},
        {"abc", 2, std::nullopt}, {"1.2.3", 2, std::nullopt}, {"12 руб", 2, std::nullopt},
        {"1e", 2, std::nullopt},  {"-", 2, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseScaled(c.text, c.scale), c.value) << c.text;
    EXPECT_EQ(FormatMoney(123450), "1234.50");
    EXPECT_EQ(FormatMoney(-5), "-0.05");
    EXPECT_EQ(SaturatingAdd(INT64_MAX, 1), INT64_MAX);
}

TEST(Json, ReadsTheArchiveLinesValues) {
    std::optional<JsonValue> value = ParseJson(
        R"({"a":"Ж\"\\\/\n\u0416\ud83d\ude00","b":-1.5e2,"c":[true,false,null],"d":{}})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Member("a")->text, "Ж\"\\/\nЖ\xF0\x9F\x98\x80");
    EXPECT_EQ(value->Member("b")->text, "-1.5e2");
    ASSERT_EQ(value->Member("c")->items.size(), 3u);
    EXPECT_TRUE(value->Member("c")->items[0].boolean);
    EXPECT_EQ(value->Member("c")->items[2].kind, JsonValue::Kind::Null);
    EXPECT_EQ(value->Member("d")->kind, JsonValue::Kind::Object);
    EXPECT_EQ(value->Member("e"), nullptr);
    for (const char* bad : {"", "{", R"({"a":1,})", R"({"a" 1})", "[1 2]", "01", "1.", "tru",
                            "\"a\nb\"", R"("\x")", "{} {}", R"({"kind":"receipt","register":1,"ti)"})
        EXPECT_FALSE(ParseJson(bad)) << bad;
}

TEST(Xml, ReadsElementsAttributesAndReferences) {
    XmlDocument document = ParseXml(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">"
        "<!-- note --><r a='1 &amp; 2' b=\"&lt;&#x416;&#1046;&quot;\" c=\"x\ty\r\nz\">"
        "<?pi x?>text<![CDATA[<not/>]]><e/><f g=\"\"></f ></r>\n");
    ASSERT_TRUE(document.wellFormed) << document.error;
    const XmlElement& root = document.root;
    EXPECT_EQ(root.name, "r");
    EXPECT_EQ(*root.Attribute("a"), "1 & 2");
    EXPECT_EQ(*root.Attribute("b"), "<ЖЖ\"");
    EXPECT_EQ(*root.Attribute("c"), "x y z");
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[1].name, "f");
    EXPECT_EQ(*root.children[1].Attribute("g"), "");
}

TEST(Xml, RefusesWhatIsNotWellFormed) {
    for (const char* bad : {
             "", "text", "<a>", "<a></b>", "<a/><b/>", "<a/>text", "<a b=1/>", "<a b=\"1\" b=\"2\"/>",
             "<a b=\"<\"/>", "<a b=\"1\"c=\"2\"/>", "<a>&unknown;</a>", "<a>&#0;</a>",
             "<a>&#xD800;</a>", "<a>&amp</a>", "<a><!-- x -- y --></a>", "<a><![CDATA[x</a>",
             "<a>\x01</a>", "<a/><?xml version=\"1.0\"?>", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
             "<1a/>", "<a></a", "<?xml version=\"1.0\"", "<a b=\"1/>"}) {
        XmlDocument document = ParseXml(bad);
        EXPECT_FALSE(document.wellFormed) << bad;
        EXPECT_NE(document.error.find(" at byte "), std::string::npos) << bad;
    }
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    EXPECT_FALSE(ParseXml(deep).wellFormed);
}

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

TEST(Receipt, ReadsEveryRevisionsNames) {
    // The same sale as two revisions of the interface write it.
    Receipt current = ReadReceipt(std::string(kHeader) +
        "<CheckPackage><Parameters CashierName=\"Петров\" OperationType=\"2\" TaxVariant=\"0\"/>"
        "<Positions><FiscalString Name=\"Сыр\" Quantity=\"0.455\" PriceWithDiscount=\"800\" "
        "AmountWithDiscount=\"364\" Price=\"900\" VATRate=\"20\" VATAmount=\"60.67\"/>"
        "<TextString Text=\"Спасибо\"/><Barcode BarcodeType=\"QR\" Barcode=\"t=1\"/></Positions>"
        "<Payments Cash=\"400\" ElectronicPayment=\"0\" CashLessType1=\"0\" CashLessType2=\"0\" "
        "CashLessType3=\"0\" PrePayment=\"0\" PostPayment=\"0\" Barter=\"0\" Bonus=\"5\"/>"
        "</CheckPackage>");
    Receipt older = ReadReceipt(std::string(kHeader) +
        "<CheckPackage><Parameters CashierName=\"Петров\" PaymentType=\"2\"/>"
        "<FiscalString Name=\"Сыр\" Quantity=\"0.455\" Price=\"800\" Amount=\"364\" Tax=\"20\"/>"
        "<Payments Cash=\"400\"/></CheckPackage>");
    for (const Receipt* receipt : {&current, &older}) {
        ASSERT_TRUE(receipt->wellFormed);
        EXPECT_EQ(receipt->operation, Operation::SaleReturn);
        EXPECT_EQ(receipt->cashier, "Петров");
        const Position& position = receipt->lines.at(0).position;
        EXPECT_EQ(position.name, "Сыр");
        EXPECT_EQ(position.quantity, 455000);
        EXPECT_EQ(position.price, 80000);
        EXPECT_EQ(position.amount, 36400);
        EXPECT_EQ(position.vatRate, "20");
        EXPECT_EQ(receipt->total, 36400);
        EXPECT_EQ(receipt->change, 3600);
        ASSERT_EQ(receipt->vat.size(), 1u);
        EXPECT_EQ(receipt->vat[0].amount, 6067);
        EXPECT_TRUE(ReceiptFindings(*receipt).empty());
    }
    // What is not read here stays, as it stands.
    EXPECT_EQ(current.lines.at(0).position.other.at(0).name, "Price");
    EXPECT_EQ(current.lines.at(1).text, "Спасибо");
    EXPECT_EQ(current.lines.at(2).kind, ReceiptLine::Kind::Barcode);
    EXPECT_EQ(current.lines.at(2).text, "QR t=1");
    EXPECT_EQ(current.payments.size(), 8u);
    EXPECT_EQ(current.other.at(0).name, "TaxVariant");
    EXPECT_EQ(current.other.at(1).name, "Bonus");
}

std::vector<std::string> FindingsOf(const std::string& positions, const std::string& payments) {
    return ReceiptFindings(ReadReceipt(std::string(kHeader) +
                                       "<CheckPackage><Parameters OperationType=\"1\"/><Positions>" +
                                       positions + "</Positions><Payments " + payments +
                                       "/></CheckPackage>"));
}

std::string Item(const std::string& name, const std::string& quantity, const std::string& price,
                 const std::string& amount, const std::string& vat = "VATRate=\"none\"") {
    return "<FiscalString Name=\"" + name + "\" Quantity=\"" + quantity +
           "\" PriceWithDiscount=\"" + price + "\" AmountWithDiscount=\"" + amount + "\" " + vat +
           "/>";
}

TEST(Findings, NameEachFault) {
    using Findings = std::vector<std::string>;
    struct Case {
        std::string positions, payments;
        Findings findings;
    } cases[] = {
        // Sums to the kopeck: a weighed article rounds to its amount.
        {Item("Сыр", "0.333", "99.99", "33.30"), "Cash=\"33.30\"", {}},
        {Item("Кефир", "2", "30", "59"), "Cash=\"59\"",
         {"position 1 \"Кефир\": 2 × 30.00 = 60.00, not 59.00"}},
        {Item("Кефир", "1", "30", "тридцать"), "Cash=\"30\"",
         {"position 1 \"Кефир\": quantity × price is not the amount: amount \"тридцать\" is no number"}},
        {Item("Чай", "1", "100", "100"), "Cash=\"99.99\"",
         {"payments 99.99 do not cover the total 100.00"}},
        {Item("Чай", "1", "100", "100"), "Cash=\"50\" ElectronicPayment=\"50\"", {}},
        {Item("Кофе", "1", "300", "300"), "CashLessType1=\"200\" PrePayment=\"100.01\"",
         {"non-cash payments 300.01 beyond the total 300.00"}},
        {Item("Кофе", "1", "300", "300"), "Cash=\"1000\" CashLessType2=\"300\"", {}},
        {Item("Сахар", "1", "90", "90", "VATRate=\"20\" VATAmount=\"18\""), "Cash=\"90\"",
         {"position 1 \"Сахар\": VAT 18.00 does not follow from rate \"20\" (15.00)"}},
        {Item("Сахар", "1", "110", "110", "VATRate=\"10/110\" VATAmount=\"10\""), "Cash=\"110\"", {}},
        {Item("Соль", "1", "10", "10", "VATRate=\"none\" VATAmount=\"1\""), "Cash=\"10\"",
         {"position 1 \"Соль\": VAT 1.00 does not follow from rate \"none\" (0.00)"}},
        {Item("", "1", "10", "10") + Item("Соль", "0", "20", "0") + Item("Перец", "-1", "5", "-5"),
         "Cash=\"10\"",
         {"position 1: empty name", "position 2 \"Соль\": quantity \"0\" is not above zero",
          "position 3 \"Перец\": quantity \"-1\" is not above zero"}},
    };
    for (const Case& c : cases) EXPECT_EQ(FindingsOf(c.positions, c.payments), c.findings) << c.positions;

    Findings broken = ReceiptFindings(ReadReceipt("<CheckPackage><Positions></CheckPackage>"));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_TRUE(broken[0].starts_with("not well-formed XML: ")) << broken[0];
}

std::string Line(const std::string& kind, int shift, int document, const std::string& input) {
    return "{\"kind\":\"" + kind + "\",\"register\":1,\"time\":\"2026-12-21T10:00:00\",\"shift\":" +
           std::to_string(shift) + ",\"doc\":" + std::to_string(document) + ",\"input\":" + input +
           "}\n";
}

std::string Sale(int shift, int document) {
    return Line("receipt", shift, document,
                R"({"Electronically":false,"CheckPackage":"<CheckPackage><Parameters OperationType=\"1\"/><Positions>)"
                R"(<FiscalString Name=\"Хлеб\" Quantity=\"1\" PriceWithDiscount=\"45\" AmountWithDiscount=\"45\"/>)"
                R"(</Positions><Payments Cash=\"50\"/></CheckPackage>"})");
}

TEST(Archive, FollowsTheShifts) {
    const std::string opening = Line("shift-open", 2, 10, R"({"InputParameters":"<InputParameters><Parameters CashierName=\"Ли\"/></InputParameters>"})");
    const std::string closing = Line("shift-close", 2, 12, R"({"InputParameters":null})");
    Archive archive = ReadArchive(Sale(0, 1) + Sale(1, 9) + opening + Sale(2, 11) + "not json\n" +
                                  closing + Sale(2, 13) + R"({"kind":"receipt","shi)");
    ASSERT_EQ(archive.records.size(), 6u);
    EXPECT_EQ(archive.skippedLines, 2u);
    // Before the archive shows a shift: shift 0 had none open; a later one may
    // have had its opening before the archive's first record.
    EXPECT_EQ(archive.records[0].findings, std::vector<std::string>{kNoShiftOpen});
    EXPECT_TRUE(archive.records[1].findings.empty());
    EXPECT_EQ(archive.records[2].cashier, "Ли");
    EXPECT_TRUE(archive.records[3].findings.empty());
    EXPECT_EQ(archive.records[5].findings, std::vector<std::string>{kNoShiftOpen});

    ASSERT_EQ(archive.shifts.size(), 3u);
    const Shift& shift = archive.shifts[1];
    EXPECT_TRUE(shift.open && shift.closed);
    EXPECT_EQ(shift.number, 2);
    EXPECT_EQ(shift.first, 2u);
    EXPECT_EQ(shift.end, 5u);
    EXPECT_EQ(shift.summary.receipts[1].count, 1);
    EXPECT_EQ(shift.summary.payments.at("Cash"), 4500);  // the change given back
    EXPECT_FALSE(archive.shifts[2].open);
    EXPECT_EQ(archive.shifts[2].summary.findings, 1);
}

}  // namespace
