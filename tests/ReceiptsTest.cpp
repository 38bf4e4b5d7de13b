// The archive's model: numbers, the two readers, receipts read leniently, their
// findings, and the shifts followed through an archive.
#include <gtest/gtest.h>

#include "Archive.h"
#include "Decimal.h"
#include "Findings.h"
#include "Json.h"
#include "Marking.h"
#include "MarkupText.h"
#include "Receipt.h"
#include "Xml.h"

namespace {

// The tests climb from the parts to the whole: figures and 64-bit arithmetic, the JSON and XML
// readers, receipts and their findings, then archive text run through ArchiveReader. Money is held
// in kopecks and quantities in millionths, both as 64-bit integers. Sale and Item build receipts
// as XML, while Line and the helpers on top of it build archive lines. Recorded keeps what the
// reader hands its visitor, in order, and the two RulesOf functions reduce findings to rule names,
// so that a test can compare whole lists.
TEST(Decimal, ScalesExactlyAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* text;
        int scale;
        std::optional<int64_t> value;
        bool beyondRange;
    } cases[] = {
        {"45", 2, 4500, false},          {"45.5", 2, 4550, false},
        {" 0.455 ", 6, 455000, false},   {"1,25", 2, 125, false},
        {"-200.5", 2, -20050, false},    {"0.005", 2, 1, false},
        {"-0.005", 2, -1, false},        {"0.0049", 2, 0, false},
        {"1.5e3", 2, 150000, false},     {"25E-1", 0, 3, false},
        {"1e-9999", 2, 0, false},        {"92233720368547758.07", 2, INT64_MAX, false},
        {"-92233720368547758.08", 2, INT64_MIN, false},
        {"92233720368547758.08", 2, std::nullopt, true},
        {"1e9999", 2, std::nullopt, true}, {"123456789012345678901", 0, std::nullopt, true},
        {"", 2, std::nullopt, false},    {"abc", 2, std::nullopt, false},
        {"1.2.3", 2, std::nullopt, false}, {"12 руб", 2, std::nullopt, false},
        {"1e", 2, std::nullopt, false},  {"-", 2, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // The scale is the number of decimal places kept: "45.5" at 2 gives 4550. "25E-1" at 0 is
        // 2.5 and rounds to 3, and "-0.005" at 2 is half a kopeck and goes away from zero to -1.
        Figure figure = ReadFigure(c.text, c.scale);
        EXPECT_EQ(figure.value, c.value) << c.text;
        // An unreadable text and a number too large both give no value; only this flag tells them
        // apart. A number too small is no such case: "1e-9999" is simply 0.
        EXPECT_EQ(figure.beyondRange, c.beyondRange) << c.text;
    }
    EXPECT_EQ(FormatMoney(123450), "1234.50");
    // The sign has to survive a whole part of zero.
    EXPECT_EQ(FormatMoney(-5), "-0.05");
    // The lowest value has no positive counterpart in 64 bits, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(FormatMoney(INT64_MIN), "-92233720368547758.08");
}

TEST(Decimal, ProductsAndQuotientsExactAndChecked) {
    struct Case {
        int64_t a, b, divisor;
        std::optional<int64_t> result;
    } cases[] = {
        {3000000, 9667, 1000000, 29001},          // 3 × 96.67
        {29000, 1000000, 3000000, 9667},          // 290.00 ÷ 3
        {-1500000, 3, 1000000, -5},               // -1.5 × 0.03: half away from zero
        {455000, 80000, 1000000, 36400},
        {INT64_MAX, 1000000, 1000000, INT64_MAX}, // the product passes 64 bits, the quotient not
        {INT64_MAX, INT64_MAX, INT64_MAX, INT64_MAX},
        {INT64_MIN, 1, 1, INT64_MIN},
        {INT64_MAX, 2, 1, std::nullopt},
        {INT64_MIN, -1, 1, std::nullopt},
    };
    // With quantities in millionths, 3 × 96.67 is 3000000 × 9667 / 1000000 = 29001. The other way,
    // 290.00 ÷ 3 is 29000 × 1000000 / 3000000 = 9666.67, rounded to 9667. Only the quotient has to
    // fit in 64 bits; the product on the way may pass them.
    for (const Case& c : cases)
        EXPECT_EQ(MultiplyDivide(c.a, c.b, c.divisor), c.result) << c.a << " × " << c.b << " / " << c.divisor;
    // The checked forms answer nothing on overflow, while the saturating one stops at the limit.
    EXPECT_EQ(CheckedSubtract(INT64_MIN, 1), std::nullopt);
    EXPECT_EQ(CheckedAdd(INT64_MAX, 1), std::nullopt);
    EXPECT_EQ(SaturatingAdd(INT64_MAX, 1), INT64_MAX);
}

TEST(Json, ReadsTheArchiveLinesValues) {
    std::optional<JsonValue> value = ParseJson(
        R"({"a":"Ж\"\\\/\n\u0416\ud83d\ude00","b":-1.5e2,"c":[true,false,null],"d":{}})");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->Member("a")->text, "Ж\"\\/\nЖ\xF0\x9F\x98\x80");
    // A number keeps its spelling, so nothing is lost to floating point before its scale is known.
    EXPECT_EQ(value->Member("b")->text, "-1.5e2");
    ASSERT_EQ(value->Member("c")->items.size(), 3u);
    EXPECT_TRUE(value->Member("c")->items[0].boolean);
    EXPECT_EQ(value->Member("c")->items[2].kind, JsonValue::Kind::Null);
    EXPECT_EQ(value->Member("d")->kind, JsonValue::Kind::Object);
    // A missing member is a null pointer, which differs from a member that is present and holds
    // JSON null.
    EXPECT_EQ(value->Member("e"), nullptr);
    // Among these are a trailing comma, a leading zero, a raw line break inside a string and a
    // second value after the first. The last is a record broken off in the middle, as the end of
    // an archive may be.
    for (const char* bad : {"", "{", R"({"a":1,})", R"({"a" 1})", "[1 2]", "01", "1.", "tru",
                            "\"a\nb\"", R"("\x")", "{} {}", R"({"kind":"receipt","register":1,"ti)"})
        EXPECT_FALSE(ParseJson(bad)) << bad;
}

TEST(Xml, ReadsElementsAttributesAndReferences) {
    // The prologue carries a byte-order mark, a declaration, a document type, and a comment; none
    // of them may show up in the tree.
    XmlDocument document = ParseXml(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">"
        "<!-- note --><r a='1 &amp; 2' b=\"&lt;&#x416;&#1046;&quot;\" c=\"x\ty\r\nz\">"
        "<?pi x?>text<![CDATA[<not/>]]><e/><f g=\"\"></f ></r>\n");
    ASSERT_TRUE(document.wellFormed) << document.error;
    const XmlElement& root = document.root;
    EXPECT_EQ(root.name, "r");
    EXPECT_EQ(*root.Attribute("a"), "1 & 2");
    // &#x416; and &#1046; are the same code point, once in hexadecimal and once in decimal.
    EXPECT_EQ(*root.Attribute("b"), "<ЖЖ\"");
    // White space in an attribute is normalized: the tab becomes one space, and the carriage
    // return with its line feed becomes one space too, not two.
    EXPECT_EQ(*root.Attribute("c"), "x y z");
    // Only e and f count as children. The text, the processing instruction and the CDATA section
    // add none, although the CDATA holds something that looks like a tag.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[1].name, "f");
    EXPECT_EQ(*root.children[1].Attribute("g"), "");
}

// Each character to escape at every place of texts around the eight bytes the
// escaping judges at a time, among bytes that differ from one in a bit.
TEST(Markup, EscapesEachSpecialCharacterWhereverItStands) {
    // The plain way, one character at a time, serves as the measure for the faster escaping.
    auto naive = [](std::string_view text) {
        std::string out;
        for (char c : text) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '"') out += "&quot;";
            else out += c;
        }
        return out;
    };
    // An apostrophe, for one, is 0x27 where the ampersand is 0x26, so a block test that confuses
    // neighbouring bits would escape it by mistake.
    const std::string filler = "a\xA6\xBC'f|~ \xD0\x96=.0;%";  // the specials with a bit more or less
    // Lengths up to 20 cover the empty text, texts shorter than one block of eight, and two whole
    // blocks with four bytes left over.
    for (size_t length = 0; length <= 20; ++length) {
        std::string plain;
        for (size_t i = 0; i < length; ++i) plain += filler[i % filler.size()];
        EXPECT_EQ(MarkupEscaped(plain), plain);
        for (size_t at = 0; at < length; ++at)
            for (char special : {'&', '<', '>', '"'}) {
                std::string text = plain;
                text[at] = special;
                // A second special character at the very end shows that the work goes on correctly
                // after the first. It is left out when the first already stands there.
                if (at + 1 < length) text[length - 1] = '&';
                std::string out = "kept";
                // The escaped text is appended, so what the string held before must stay in front
                // of it.
                AppendMarkupEscaped(out, text);
                EXPECT_EQ(out, "kept" + naive(text)) << length << " " << at;
            }
    }
}

TEST(Xml, RefusesWhatIsNotWellFormed) {
    // Character references are checked for what they name: 0 and the surrogate D800 are no XML
    // characters. An entity is refused even where the document type declares it, so the reader
    // expands nothing beyond the predefined ones.
    for (const char* bad : {
             "", "text", "<a>", "<a></b>", "<a/><b/>", "<a/>text", "<a b=1/>", "<a b=\"1\" b=\"2\"/>",
             "<a b=\"<\"/>", "<a b=\"1\"c=\"2\"/>", "<a>&unknown;</a>", "<a>&#0;</a>",
             "<a>&#xD800;</a>", "<a>&amp</a>", "<a><!-- x -- y --></a>", "<a><![CDATA[x</a>",
             "<a>\x01</a>", "<a/><?xml version=\"1.0\"?>", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
             "<1a/>", "<a></a", "<?xml version=\"1.0\"", "<a b=\"1/>"}) {
        XmlDocument document = ParseXml(bad);
        EXPECT_FALSE(document.wellFormed) << bad;
        // The message must also say where the reading stopped, and other tests cut it at these
        // same words.
        EXPECT_NE(document.error.find(" at byte "), std::string::npos) << bad;
    }
    std::string deep;
    // Ten thousand elements left open are not well-formed in any case; what matters is that the
    // parser comes back with an answer at such a depth instead of running out of stack.
    for (int i = 0; i < 10000; ++i) deep += "<a>";
    EXPECT_FALSE(ParseXml(deep).wellFormed);
}

TEST(Xml, AnAttributeGivenTwiceAmongMany) {
    // Before and past the count where names go into a set; names alike but
    // for their length or one letter are different names.
    for (int count : {3, 8, 9, 8000}) {
        std::string element = "<a";
        // Two names come from each step, such as n4 and n4x, so the element holds twice the count
        // of attributes and many names that are the beginning of another.
        for (int i = 0; i < count; ++i) element += " n" + std::to_string(i) + "=\"\" n" + std::to_string(i) + "x=\"\"";
        EXPECT_TRUE(ParseXml(element + "/>").wellFormed) << count;
        // The repeated name comes from the middle: with a count of 8 it is n4x, first given well
        // before the end.
        XmlDocument twice = ParseXml(element + " n" + std::to_string(count / 2) + "x=\"\"/>");
        EXPECT_FALSE(twice.wellFormed) << count;
        // Cut before the byte position, which changes with the count.
        EXPECT_EQ(twice.error.substr(0, twice.error.find(" at byte ")),
                  "attribute n" + std::to_string(count / 2) + "x given twice");
    }
}

// What one package or record may hold, so that reading it takes bounded
// memory: at the bounds it is read, past them refused with a finding.
TEST(Bounds, APackageOrRecordPastThemIsRefusedWithAFinding) {
    // The root is a node too, so the loop starts at 1 and adds one child fewer than the count
    // asked for.
    auto elements = [](size_t count) {
        std::string xml = "<CheckPackage>";
        for (size_t i = 1; i < count; ++i) xml += "<a/>";
        return xml + "</CheckPackage>";
    };
    EXPECT_TRUE(ParseXml(elements(kXmlNodeBound)).wellFormed);
    XmlDocument past = ParseXml(elements(kXmlNodeBound + 1));
    EXPECT_FALSE(past.wellFormed);
    EXPECT_TRUE(past.beyondBound);
    // An element left open is ill-formed but within the bounds; the flag must not be set for just
    // any refusal.
    EXPECT_FALSE(ParseXml("<a>").beyondBound);

    // The markup around this text takes 50 bytes, so the first package ends 14 bytes under the
    // bound. The letters added in the second one take it past.
    std::string text(kLargestPackage - 64, 'x');
    EXPECT_FALSE(ReadReceipt("<CheckPackage><TextString Text=\"" + text + "\"/></CheckPackage>").beyondBound);
    for (const Receipt& receipt : {ReadReceipt(elements(kXmlNodeBound + 1)),
                                   ReadReceipt("<CheckPackage><TextString Text=\"" + text +
                                               "xxxxxxxxxxxxxxxxxxxxxxxx\"/></CheckPackage>")}) {
        EXPECT_TRUE(receipt.beyondBound);
        std::vector<Finding> findings = ReceiptFindings(receipt);
        // The range finding stands alone: a package that was not read must not also be blamed for
        // lacking positions or for bad XML.
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0].rule, "range");
    }

    // A record past its line's bound or its values' is told by its start.
    const std::string head = R"({"kind":"receipt","register":1,"time":"2026-12-21T10:00:00","shift":3,"doc":7,"input":)";
    std::string values = "[";
    // As many zeros as the bound allows, and the array and the record's own members come on top,
    // so the line holds too many values however short it is.
    for (size_t i = 0; i < kJsonValueBound; ++i) values += "0,";
    // The last comma gives way to the closing bracket, which keeps the JSON valid: the bound alone
    // is the reason for refusing it.
    values.back() = ']';
    for (const std::string& line : {head + "{\"pad\":\"" + std::string(kLongestRecordLine, 'x') + "\"}}",
                                    head + values + "}"}) {
        std::optional<ArchiveRecord> record = ReadRecord(line);
        ASSERT_TRUE(record);
        EXPECT_TRUE(record->beyondBound);
        EXPECT_EQ(record->kind, "receipt");
        // Kind and document number stand before the input, so they can still be told when the rest
        // is not taken in.
        EXPECT_EQ(record->document, 7);
        ASSERT_EQ(record->findings.size(), 1u);
        EXPECT_EQ(record->findings[0].rule, "range");
        // The receipt object is there although nothing was read into it, so code that handles
        // receipts can rely on it and look at wellFormed.
        ASSERT_TRUE(record->receipt);
        EXPECT_FALSE(record->receipt->wellFormed);
    }
    // The same start with a small input is within the bounds, so it is not the start that sets the
    // flag.
    EXPECT_FALSE(ReadRecord(head + "[0]}")->beyondBound);
}

const char kHeader[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Puts the XML declaration in front, so the bodies in the tests can begin with the package
// element.
Receipt Read(const std::string& body) { return ReadReceipt(std::string(kHeader) + body); }

// The rules of a receipt's findings, with their positions: 0 for none.
std::vector<std::pair<std::string, size_t>> RulesOf(const Receipt& receipt) {
    std::vector<std::pair<std::string, size_t>> rules;
    // The order of the findings is kept and a rule may occur more than once, so the expected lists
    // must match in both.
    for (const Finding& finding : ReceiptFindings(receipt))
        rules.emplace_back(finding.rule, finding.position.value_or(0));
    return rules;
}

TEST(Receipt, ReadsEveryRevisionsNames) {
    // The same discounted return of 0.455 kg at 800.00 less 10%, as each revision writes it.
    const std::string revisions[] = {
        // 2.x: FiscalString straight under the package, Tax, PaymentType.
        "<CheckPackage><Parameters CashierName=\"Петров\" PaymentType=\"2\" TaxVariant=\"0\"/>"
        "<FiscalString Name=\"Сыр\" Quantity=\"0.455\" Price=\"720\" Amount=\"327.60\" Tax=\"20\"/>"
        "<Payments Cash=\"300\" CashLessType1=\"27.60\" CashLessType2=\"0\" CashLessType3=\"0\"/>"
        "</CheckPackage>",
        // 2.4: SumWithDiscount, TaxSum, the 1.05 payments.
        "<CheckPackage><Parameters CashierName=\"Петров\" PaymentType=\"2\" CashierVATIN=\"1\"/>"
        "<Positions><FiscalString Name=\"Сыр\" Quantity=\"0.455\" Price=\"800\" "
        "PriceWithDiscount=\"720\" SumWithDiscount=\"327.60\" DiscountSum=\"36.40\" Tax=\"20\" "
        "TaxSum=\"54.60\" SignMethodCalculation=\"4\" SignCalculationObject=\"1\"/></Positions>"
        "<Payments Cash=\"300\" ElectronicPayment=\"0\" AdvancePayment=\"20\" Credit=\"7.60\" "
        "CashProvision=\"0\"/></CheckPackage>",
        // 3.x and 4.x: OperationType, AmountWithDiscount, VATRate, VATAmount.
        "<CheckPackage><Parameters CashierName=\"Петров\" OperationType=\"2\" TaxationSystem=\"0\"/>"
        "<Positions><FiscalString Name=\"Сыр\" Quantity=\"0.455\" PriceWithDiscount=\"720\" "
        "AmountWithDiscount=\"327.60\" DiscountAmount=\"36.40\" VATRate=\"20\" VATAmount=\"54.60\" "
        "PaymentMethod=\"4\" CalculationSubject=\"1\" MeasureOfQuantity=\"11\"/></Positions>"
        "<Payments Cash=\"300\" ElectronicPayment=\"0\" PrePayment=\"20\" PostPayment=\"7.60\" "
        "Barter=\"0\"/></CheckPackage>",
    };
    // The sum is the same in the three: 0.455 × 720.00 = 327.60. The quantity is 455000
    // millionths, the price 72000 kopecks and the amount 32760.
    for (const std::string& body : revisions) {
        Receipt receipt = Read(body);
        ASSERT_TRUE(receipt.wellFormed) << body;
        EXPECT_EQ(receipt.operation, Operation::SaleReturn) << body;
        EXPECT_EQ(receipt.cashier, "Петров");
        const Position& position = receipt.lines.at(0).position;
        EXPECT_EQ(position.name, "Сыр");
        EXPECT_EQ(position.quantity.value, 455000);
        // Where Price is 800 and PriceWithDiscount 720, the discounted one is the price that
        // counts.
        EXPECT_EQ(position.price.value, 72000);
        EXPECT_EQ(position.amount.value, 32760) << body;
        EXPECT_EQ(position.vatRate, "20");
        EXPECT_EQ(receipt.total, 32760) << body;
        EXPECT_EQ(receipt.paid, 32760) << body;
        // Non-cash is 27.60 whether it comes as one card payment or as 20.00 in advance and 7.60
        // on credit; with 300.00 in cash it makes up the total.
        EXPECT_EQ(receipt.nonCash, 2760) << body;
        EXPECT_EQ(receipt.change, 0);
        ASSERT_EQ(receipt.vat.size(), 1u);
        // The first package gives no tax sum, so it is worked out from the rate contained in the
        // amount: 327.60 × 20 / 120 = 54.60. The other two state that same figure.
        EXPECT_EQ(receipt.vat[0].amount, 5460);
        EXPECT_EQ(RulesOf(receipt), (std::vector<std::pair<std::string, size_t>>{})) << body;
    }
}

TEST(Receipt, KeepsWhatItDoesNotReadUnderItsElement) {
    Receipt receipt = Read(
        "<CheckPackage><Parameters OperationType=\"1\" SaleAddress=\"Москва\">"
        "<CustomerDetail Info=\"ООО Ромашка\" INN=\"7701234567\"/>"
        "<CorrectionData Type=\"0\" Number=\"12\"/></Parameters>"
        "<Positions><FiscalString Name=\"Чай\" Quantity=\"1\" PriceWithDiscount=\"10\" "
        "AmountWithDiscount=\"10\" VATRate=\"none\" MarkingCode=\"0104\">"
        "<AgentData AgentPhone=\"+7\"><Inner X=\"1\"/></AgentData><VendorData VendorINN=\"1\"/>"
        "</FiscalString>"
        "<Barcode Type=\"QR\" ValueBase64=\"0J/RgNC40LLQtdGC\"/>"
        "<Barcode Type=\"PDF417\" ValueBase64=\"AAEC\"/>"
        "<Barcode BarcodeType=\"EAN13\" Barcode=\"4601234567890\" Height=\"3\"/></Positions>"
        "<Payments Cash=\"10\" Bonus=\"5\"/><Extra A=\"1\"/></CheckPackage>");
    ASSERT_TRUE(receipt.wellFormed);
    // Only elements with something unread are kept here, each under its own name: Parameters for
    // the address and its children, Payments for the bonus.
    ASSERT_EQ(receipt.rest.size(), 2u);
    const XmlElement& parameters = receipt.rest[0];
    EXPECT_EQ(parameters.name, "Parameters");
    // OperationType stood first in the element but was read, so it is gone from the rest and
    // SaleAddress is now at 0.
    EXPECT_EQ(parameters.attributes.at(0).name, "SaleAddress");
    ASSERT_EQ(parameters.children.size(), 2u);
    EXPECT_EQ(*parameters.children[0].Attribute("INN"), "7701234567");
    EXPECT_EQ(parameters.children[1].name, "CorrectionData");
    EXPECT_EQ(receipt.rest[1].name, "Payments");
    EXPECT_EQ(receipt.rest[1].attributes.at(0).name, "Bonus");

    const Position& position = receipt.lines.at(0).position;
    EXPECT_EQ(position.markingCode, "0104");
    // The marking code is both read and kept: it fills its own field and still appears in the rest
    // as it was written.
    EXPECT_EQ(position.rest.attributes.at(0).name, "MarkingCode");
    ASSERT_EQ(position.rest.children.size(), 2u);
    // Unread children keep their whole subtree, not just their attributes.
    EXPECT_EQ(position.rest.children[0].children.at(0).name, "Inner");
    EXPECT_EQ(receipt.lines.at(1).text, "QR Привет");        // printable UTF-8: decoded
    EXPECT_EQ(receipt.lines.at(2).text, "PDF417 AAEC");      // bytes: as they stand
    EXPECT_EQ(receipt.lines.at(3).text, "EAN13 4601234567890");
    EXPECT_EQ(receipt.lines.at(3).rest.attributes.at(0).name, "Height");
    // An unknown element beside the positions becomes a line of its own, so it keeps its place
    // after the barcodes.
    EXPECT_EQ(receipt.lines.at(4).kind, ReceiptLine::Kind::Other);
    EXPECT_EQ(receipt.lines.at(4).rest.name, "Extra");
}

// A sale with the positions and payments given.
Receipt Sale(const std::string& positions, const std::string& payments,
             const std::string& parameters = "OperationType=\"1\"") {
    // The strings go into the XML unescaped; the payments and parameters are whole attributes,
    // quotes included.
    return Read("<CheckPackage><Parameters " + parameters + "/><Positions>" + positions +
                "</Positions><Payments " + payments + "/></CheckPackage>");
}

std::string Item(const std::string& name, const std::string& quantity, const std::string& price,
                 const std::string& amount, const std::string& more = "VATRate=\"none\"") {
    // Giving more replaces the default VATRate, so a caller that adds a discount or a payment
    // method has to name the rate again if it wants one.
    return "<FiscalString Name=\"" + name + "\" Quantity=\"" + quantity +
           "\" PriceWithDiscount=\"" + price + "\" AmountWithDiscount=\"" + amount + "\" " + more +
           "/>";
}

// Builds one small receipt per case and compares the complete list of rules, so a finding too many
// fails just as a missing one does.
TEST(Findings, OneRuleForEachMistake) {
    using Rules = std::vector<std::pair<std::string, size_t>>;
    // An amount may agree in two ways. 0.333 × 99.99 = 33.29667 rounds to 33.30. 3 × 96.67 is
    // 290.01, but 290.00 ÷ 3 rounds to 96.67, so that passes too. With a discount it is 3 × 110 -
    // 40 = 290, while 2 × 30 - 2 = 58 does not give 59.
    struct Case {
        // Tax is judged as contained in the amount: 20% in 90.00 is 15.00, so 18.00, the rate put
        // on top, is a mistake. In 122.00 at 22% it is 122 × 22 / 122 = 22.00. Payments other than
        // cash may not exceed the total: 200 + 100.01 is over 300.
        Receipt receipt;
        // A position may break several rules: quantity -1 with amount -5 gives both "quantity" and
        // "negative". Two amounts may each fit in 64 bits while their sum does not; that range
        // finding belongs to the receipt, hence position 0.
        Rules rules;
    } cases[] = {
        // Agrees either way: price × quantity, or the platform's price = amount ÷ quantity.
        {Sale(Item("Сыр", "0.333", "99.99", "33.30"), "Cash=\"33.30\""), {}},
        {Sale(Item("Вода", "3", "96.67", "290.00"), "Cash=\"290\""), {}},
        {Sale(Item("Вода", "3", "110", "290.00", "VATRate=\"none\" DiscountAmount=\"40\""),
              "Cash=\"290\""), {}},
        {Sale(Item("Кефир", "2", "30", "59"), "Cash=\"59\""), {{"amount", 1}}},
        {Sale(Item("Кефир", "2", "30", "59", "VATRate=\"none\" DiscountAmount=\"2\""), "Cash=\"59\""),
         {{"amount", 1}}},
        {Sale(Item("Кефир", "1", "30", "тридцать"), "Cash=\"30\""), {{"amount", 1}}},
        {Sale(Item("Чай", "1", "100", "100"), "Cash=\"99.99\""), {{"payments-short", 0}}},
        {Sale(Item("Чай", "1", "100", "100"), "Cash=\"50\" ElectronicPayment=\"50\""), {}},
        {Sale(Item("Кофе", "1", "300", "300"), "CashLessType1=\"200\" PrePayment=\"100.01\""),
         {{"non-cash-over", 0}}},
        // Change only out of cash.
        {Sale(Item("Кофе", "1", "300", "300"), "Cash=\"1000\" CashLessType2=\"300\""), {}},
        {Sale(Item("Сахар", "1", "90", "90", "VATRate=\"20\" VATAmount=\"18\""), "Cash=\"90\""),
         {{"vat", 1}}},
        {Sale(Item("Сахар", "1", "122", "122", "VATRate=\"22/122\" VATAmount=\"22\""),
              "Cash=\"122\""), {}},
        {Sale(Item("Сахар", "1", "122", "122", "VATRate=\"22\" VATAmount=\"22\""), "Cash=\"122\""), {}},
        {Sale(Item("Соль", "1", "10", "10", "VATRate=\"none\" VATAmount=\"1\""), "Cash=\"10\""),
         {{"vat", 1}}},
        {Sale(Item("Соль", "1", "10", "10", "VATRate=\"13\""), "Cash=\"10\""), {{"vat", 1}}},
        // Paid in advance: only a calculated rate.
        {Sale(Item("Аванс", "1", "120", "120", "VATRate=\"20\" PaymentMethod=\"3\""), "Cash=\"120\""),
         {{"vat-prepayment", 1}}},
        {Sale(Item("Аванс", "1", "120", "120", "Tax=\"20/120\" SignMethodCalculation=\"1\"") +
                  Item("Аванс", "1", "10", "10", "VATRate=\"none\" PaymentMethod=\"2\""),
              "Cash=\"130\""), {}},
        {Sale(Item("", "1", "10", "10") + Item("Соль", "0", "20", "0") +
                  Item("Перец", "-1", "5", "-5"), "Cash=\"10\""),
         {{"name", 1}, {"quantity", 2}, {"quantity", 3}, {"negative", 3}}},
        // Below zero: said so, and the other rules judge as if it were not written.
        {Sale(Item("Чай", "1", "100", "100"), "Cash=\"100\" ElectronicPayment=\"-200\""),
         {{"negative", 0}}},
        {Sale(Item("Чай", "1", "-100", "-100"), "ElectronicPayment=\"0\""),
         {{"negative", 1}, {"negative", 1}}},
        {Sale(Item("Вода", "2", "10", "25", "VATRate=\"none\" DiscountAmount=\"-5\""),
              "Cash=\"25\""),
         {{"negative", 1}, {"amount", 1}}},
        {Sale(Item("Соль", "1", "10", "10", "VATRate=\"none\" VATAmount=\"-1\""), "Cash=\"10\""),
         {{"negative", 1}}},
        {Sale("", "Cash=\"10\""), {{"no-positions", 0}}},
        {Sale(Item("Чай", "1", "10", "10"), "Cash=\"10\"", "CashierName=\"Ли\""), {{"operation", 0}}},
        {Sale(Item("Чай", "1", "10", "10"), "Cash=\"10\"", "OperationType=\"5\""), {{"operation", 0}}},
        {Sale(Item("Чай", "1", "10", "10"), "Cash=\"10\"", "OperationType=\"1e30\""), {{"operation", 0}}},
        {Sale(Item("Чай", "1", "10", "10"), "Cash=\"10\"", "OperationType=\"1.0\""), {}},
        // Beyond what kopecks in 64 bits hold: said so, and no false finding of the amount.
        {Sale(Item("Золото", "1", "99999999999999999999", "99999999999999999999"), "Cash=\"1\""),
         {{"range", 1}}},
        {Sale(Item("Золото", "1000000", "92233720368547758", "92233720368547758"),
              "Cash=\"92233720368547758\""),
         {{"range", 1}}},
        {Sale(Item("А", "1", "92233720368547758", "92233720368547758") +
                  Item("Б", "1", "92233720368547758", "92233720368547758"),
              "Cash=\"1\""),
         {{"range", 0}}},
        {Sale(Item("Чай", "1", "10", "10"), "Cash=\"10\" Barter=\"1e30\""), {{"range", 0}}},
    };
    // The receipts come ready parsed in the table, so a failure shows only the rules expected; the
    // receipt is found through them.
    for (const Case& c : cases) EXPECT_EQ(RulesOf(c.receipt), c.rules) << testing::PrintToString(c.rules);

    std::vector<Finding> amount = ReceiptFindings(Sale(Item("Кефир", "2", "30", "59"), "Cash=\"59\""));
    ASSERT_EQ(amount.size(), 1u);
    // The message recounts the sum with the quantity as short as it can be written and the money
    // with two decimals; both languages carry the same figures.
    EXPECT_EQ(amount[0].en, "position 1 \"Кефир\": 2 × 30.00 = 60.00, not 59.00");
    EXPECT_EQ(amount[0].ru, "позиция 1 «Кефир»: 2 × 30.00 = 60.00, а не 59.00");

    // A correction of revision 2.4 carries payments only.
    EXPECT_EQ(RulesOf(Read("<CheckCorrectionPackage><Parameters PaymentType=\"1\" "
                           "CorrectionType=\"0\" CorrectionBaseName=\"Акт\"/>"
                           "<Payments Cash=\"10\"/></CheckCorrectionPackage>")),
              Rules{});
    // Positions is still open when the package closes. A receipt that cannot be read gets this one
    // finding, and not "no-positions" as well.
    std::vector<Finding> broken = ReceiptFindings(ReadReceipt("<CheckPackage><Positions></CheckPackage>"));
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].rule, "xml");
    EXPECT_TRUE(broken[0].en.starts_with("not well-formed XML: ")) << broken[0].en;
}

// Document 0 leaves the "doc" member out, as for cash records. The input is pasted in as raw JSON,
// and the line feed at the end lets records be joined simply by adding the strings.
std::string Line(const std::string& kind, int shift, int document, const std::string& input) {
    return "{\"kind\":\"" + kind + "\",\"register\":1,\"time\":\"2026-12-21T10:00:00\",\"shift\":" +
           std::to_string(shift) + (document ? ",\"doc\":" + std::to_string(document) : "") +
           ",\"input\":" + input + "}\n";
}

// The package is XML inside a JSON string, so its quotes need a backslash in the line; callers
// must pass the payments with the quotes already escaped that way. No tax rate is given, which
// brings no finding.
std::string ReceiptLineOf(int shift, int document, int operation, const std::string& amount,
                          const std::string& payments) {
    return Line("receipt", shift, document,
                "{\"Electronically\":false,\"CheckPackage\":\"<CheckPackage><Parameters "
                "OperationType=\\\"" + std::to_string(operation) +
                    "\\\"/><Positions><FiscalString Name=\\\"Хлеб\\\" Quantity=\\\"1\\\" "
                    "PriceWithDiscount=\\\"" + amount + "\\\" AmountWithDiscount=\\\"" + amount +
                    "\\\"/></Positions><Payments " + payments + "/></CheckPackage>\"}");
}

// The amount goes in as JSON, so it may be a bare number or a quoted string such as "-200.50";
// below zero it means cash taken out.
std::string Cash(int shift, const std::string& amount) {
    return Line("cash", shift, 0, "{\"InputParameters\":null,\"Amount\":" + amount + "}");
}

// What the reader hands over, in order.
struct Recorded : ArchiveVisitor {
    // "begins 1" is a shift that was opened, "begins 0" a group of records outside one.
    void ShiftBegins(const Shift& shift) override { events.push_back("begins " + std::to_string(shift.open)); }
    void Record(const ArchiveRecord& record, std::string_view, const Shift&) override {
        // A copy, so that the tests can look at the record after the reading is over.
        records.push_back(record);
        events.push_back(record.kind);
    }
    void ShiftEnds(const Shift& shift) override {
        // Taken at the end, when the summary has counted the shift's last record.
        shifts.push_back(shift);
        events.push_back("ends");
    }
    std::vector<ArchiveRecord> records;
    std::vector<Shift> shifts;
    std::vector<std::string> events;
};

// For records the positions are left out; only the names and their order are compared.
std::vector<std::string> RulesOf(const ArchiveRecord& record) {
    std::vector<std::string> rules;
    for (const Finding& finding : record.findings) rules.push_back(finding.rule);
    return rules;
}

TEST(Archive, FollowsTheShiftsRecordByRecord) {
    const std::string opening = Line("shift-open", 2, 10, R"({"InputParameters":"<InputParameters><Parameters CashierName=\"Ли\"/></InputParameters>"})");
    const std::string closing = Line("shift-close", 2, 12, R"({"InputParameters":null})");
    const std::string sale = ReceiptLineOf(2, 11, 1, "45", "Cash=\\\"50\\\"");
    Recorded recorded;
    ArchiveReader reader(recorded);
    // The text joins the irregular cases: receipts before any opening, a second opening with no
    // closing between, a second closing, a receipt and a cash record of nothing after it, and a
    // last line broken off.
    ReadArchiveText(ReceiptLineOf(0, 1, 1, "45", "Cash=\\\"45\\\"") + ReceiptLineOf(1, 9, 1, "45", "Cash=\\\"45\\\"") +
                        opening + sale + "not json\n" + opening + closing + closing + sale +
                        Cash(2, "0") + R"({"kind":"receipt","shi)",
                    reader);
    // The line that is no JSON and the unfinished one at the end; neither stops the reading of
    // what surrounds it.
    EXPECT_EQ(reader.SkippedLines(), 2u);
    // The second opening ends the running shift and begins another. The second closing finds none
    // open, so it begins a group outside a shift, and the receipt and the cash record after it
    // stay in that group.
    EXPECT_EQ(recorded.events,
              (std::vector<std::string>{"begins 0", "receipt", "receipt", "ends", "begins 1",
                                        "shift-open", "receipt", "ends", "begins 1", "shift-open",
                                        "shift-close", "ends", "begins 0", "shift-close",
                                        "receipt", "cash", "ends"}));
    std::vector<std::vector<std::string>> rules;
    for (const ArchiveRecord& record : recorded.records) rules.push_back(RulesOf(record));
    // Before the archive shows a shift: shift 0 had none open; a later one may
    // have had its opening before the archive's first record.
    EXPECT_EQ(rules, (std::vector<std::vector<std::string>>{
                         {"no-shift"}, {}, {}, {}, {"shift-order"}, {}, {"shift-order"},
                         {"no-shift"}, {"cash-zero"}}));
    // Records count from the first receipt, so 2 is the first opening, whose cashier is read from
    // the XML in its input.
    EXPECT_EQ(recorded.records[2].cashier, "Ли");
    EXPECT_EQ(recorded.shifts[1].summary.paidIn[kCash], 4500);  // the change given back
    EXPECT_TRUE(recorded.shifts[2].closed);
    EXPECT_EQ(recorded.shifts[2].number, 2);
    // The closing out of order, the receipt without a shift and the cash record of zero: one
    // finding from each of the three.
    EXPECT_EQ(recorded.shifts[3].summary.findings, 3);
}

TEST(Archive, SignsTheShiftsTotalsByOperation) {
    // Figures by hand: sales 165.00 (cash 200, change 35) and 364.00 (card);
    // a return of 45.00 in cash; a purchase of 300.00, 100 cash and 200 card;
    // a purchase return of 20.00 in cash; cash in 1500, out 200.50.
    const std::string shift =
        Line("shift-open", 3, 1, R"({"InputParameters":null})") +
        ReceiptLineOf(3, 2, 1, "165", "Cash=\\\"200\\\"") +
        ReceiptLineOf(3, 3, 1, "364", "ElectronicPayment=\\\"364\\\"") +
        ReceiptLineOf(3, 4, 2, "45", "Cash=\\\"45\\\"") +
        ReceiptLineOf(3, 5, 3, "300", "Cash=\\\"100\\\" ElectronicPayment=\\\"200\\\"") +
        ReceiptLineOf(3, 6, 4, "20", "Cash=\\\"20\\\"") + Cash(3, "1500") + Cash(3, "\"-200.50\"") +
        Line("shift-close", 3, 7, R"({"InputParameters":null})");
    Recorded recorded;
    ArchiveReader reader(recorded);
    ReadArchiveText(shift, reader);
    ASSERT_EQ(recorded.shifts.size(), 1u);
    const ShiftSummary& summary = recorded.shifts[0].summary;
    EXPECT_EQ(summary.findings, 0);
    EXPECT_EQ(summary.receipts[1].count, 2);
    EXPECT_EQ(summary.receipts[1].total, 52900);
    EXPECT_EQ(summary.receipts[2].total, 4500);
    EXPECT_EQ(summary.receipts[3].total, 30000);
    EXPECT_EQ(summary.receipts[4].total, 2000);
    // Sales and purchase returns bring money in, sale returns and purchases take it out: 529.00 +
    // 20.00 - 45.00 - 300.00 = 204.00.
    EXPECT_EQ(summary.net, 52900 + 2000 - 4500 - 30000);
    // The cash counted is what stayed: 200.00 handed over less 35.00 change, plus 20.00 from the
    // purchase return.
    EXPECT_EQ(summary.paidIn[kCash], 16500 + 2000);
    EXPECT_EQ(summary.paidIn[1], 36400);  // ElectronicPayment
    EXPECT_EQ(summary.paidOut[kCash], 4500 + 10000);
    EXPECT_EQ(summary.paidOut[1], 20000);
    EXPECT_EQ(summary.cashIn.total, 150000);
    // The record says -200.50, but the total of cash out is kept as a positive figure and
    // subtracted where the drawer is worked out.
    EXPECT_EQ(summary.cashOut.total, 20050);
    // Card payments do not enter here; the cash comes to 1339.50 at the end.
    EXPECT_EQ(summary.drawer, 16500 + 2000 - 4500 - 10000 + 150000 - 20050);
    std::vector<int64_t> signedTotals;
    for (const ArchiveRecord& record : recorded.records)
        if (record.SignedTotal()) signedTotals.push_back(*record.SignedTotal());
    // The opening and the closing have no total, so seven of the nine records answer.
    EXPECT_EQ(signedTotals, (std::vector<int64_t>{16500, 36400, -4500, -30000, 2000, 150000, -20050}));

    // At the very end of the range the signs hold without wrapping; money
    // below zero in a receipt counts for nothing.
    Recorded extreme;
    ArchiveReader extremeReader(extreme);
    // The amounts stand at the lowest value of 64 bits, where changing the sign would overflow.
    ReadArchiveText(ReceiptLineOf(3, 8, 2, "-92233720368547758.08", "Cash=\\\"0\\\"") +
                        ReceiptLineOf(3, 9, 1, "1", "Cash=\\\"1\\\" ElectronicPayment=\\\"-200\\\"") +
                        Cash(3, "\"-92233720368547758.08\""),
                    extremeReader);
    ASSERT_EQ(extreme.records.size(), 3u);
    EXPECT_EQ(extreme.records[0].SignedTotal(), 0);
    // Only the second receipt's 1.00 is left, because the first one's total below zero counts as
    // 0.
    EXPECT_EQ(extreme.shifts[0].summary.net, 100);
    EXPECT_EQ(extreme.shifts[0].summary.paidIn[1], 0);
    // The opposite of the lowest value is one more than 64 bits can hold, so the total stops at
    // the highest.
    EXPECT_EQ(extreme.shifts[0].summary.cashOut.total, INT64_MAX);
}

// A receipt made while the first document that waits for the operator is 30
// days old is one the register would have refused; a confirmation, whenever it
// comes, begins no shift.
TEST(Archive, KeepsWhatWaitsForTheOperatorAndFindsAReceiptMadeWhileBlocked) {
    // Finds the fixed time that Line writes and puts another in its place, then inserts further
    // members before the input. If Line's time is changed, this text must follow: when it is not
    // found, replace throws.
    auto at = [](std::string line, const std::string& time, const std::string& members) {
        line.replace(line.find("2026-12-21T10:00:00"), 19, time);
        return line.insert(line.find(",\"input\""), members);
    };
    const std::string waits = ",\"operator\":\"waiting\"";
    auto sale = [&](int document, const std::string& time, const std::string& members) {
        return at(ReceiptLineOf(1, document, 1, "45", "Cash=\\\"45\\\""), time, members);
    };
    // The record itself has no document number; it names the confirmed document in a member of its
    // own.
    auto confirms = [&](int document, const std::string& time) {
        return at(Line("operator-confirm", 1, 0, "{}"), time,
                  ",\"confirms\":" + std::to_string(document) + ",\"operatorSign\":\"0123456789\"");
    };
    Recorded recorded;
    ArchiveReader reader(recorded);
    // The first document waits from December 21, 10:00:00, and exactly 30 days later is January
    // 20, 10:00:00, so document 3 passes by a second and document 4 is found. Once document 2 is
    // confirmed, the waiting counts from document 3.
    ReadArchiveText(Line("shift-open", 1, 1, "{}") +
                        sale(2, "2026-12-21T10:00:00", waits) +
                        sale(3, "2027-01-20T09:59:59", waits) +       // a second short of 30 days
                        sale(4, "2027-01-20T10:00:00", "") +          // 30 days: blocked
                        Line("shift-close", 1, 5, "{}") + confirms(2, "2027-01-21T00:00:00") +
                        sale(6, "2027-01-21T00:00:01", waits) +      // 3 waits since Jan 20 only
                        confirms(3, "2027-01-21T00:00:02") +
                        sale(7, "2027-01-21T00:00:03", ""),
                    reader);
    std::vector<std::vector<std::string>> rules;
    for (const ArchiveRecord& record : recorded.records)
        if (record.IsReceipt()) rules.push_back(RulesOf(record));
    // Receipts 2, 3, 4, 6 and 7. The last two come after the closing, so they are found without a
    // shift, but no backlog is reported any more.
    EXPECT_EQ(rules, (std::vector<std::vector<std::string>>{
                         {}, {}, {"operator-backlog"}, {"no-shift"}, {"no-shift"}}));
    // The first confirmation stands between two groups and begins none; the second comes amid a
    // group and does not end it.
    EXPECT_EQ(recorded.events,
              (std::vector<std::string>{"begins 1", "shift-open", "receipt", "receipt", "receipt",
                                        "shift-close", "ends", "operator-confirm", "begins 0",
                                        "receipt", "operator-confirm", "receipt", "ends"}));
    EXPECT_TRUE(recorded.records[2].waitsForOperator);
    EXPECT_EQ(recorded.records[5].confirms, 2);
    EXPECT_EQ(recorded.records[5].operatorSign, "0123456789");
    // Documents 2 and 3 were confirmed, so only document 6 still waits.
    EXPECT_EQ(reader.UnconfirmedDocuments(), 1u);
}

// Each record that takes the drawer below zero is found, a cash out or a
// receipt paying cash out; a new shift's drawer starts from nothing.
TEST(Archive, FindsTheDrawersCashBelowZero) {
    // The drawer goes 10.00, -0.01, -5.01, 94.99, then 0.00 after the return, which is no finding.
    // The purchase of 0.01 takes it below zero again. The return by card leaves the cash alone and
    // is not found, although the drawer is still short. The next shift starts at nothing, hence
    // -1.00 and not -1.01.
    const std::string archive =
        Line("shift-open", 3, 1, R"({"InputParameters":null})") + Cash(3, "10") +
        Cash(3, "\"-10.01\"") + Cash(3, "\"-5\"") + Cash(3, "100") +
        ReceiptLineOf(3, 2, 2, "94.99", "Cash=\\\"94.99\\\"") +
        ReceiptLineOf(3, 3, 3, "0.01", "Cash=\\\"0.01\\\"") +
        ReceiptLineOf(3, 4, 2, "5", "ElectronicPayment=\\\"5\\\"") +
        Line("shift-close", 3, 5, R"({"InputParameters":null})") +
        Line("shift-open", 4, 6, R"({"InputParameters":null})") + Cash(4, "\"-1\"");
    Recorded recorded;
    ArchiveReader reader(recorded);
    ReadArchiveText(archive, reader);
    std::vector<std::string> found;
    for (const ArchiveRecord& record : recorded.records)
        for (const Finding& finding : record.findings) found.push_back(record.kind + ": " + finding.ru);
    EXPECT_EQ(found, (std::vector<std::string>{"cash: наличных в кассе меньше нуля: -0.01",
                                               "cash: наличных в кассе меньше нуля: -5.01",
                                               "receipt: наличных в кассе меньше нуля: -0.01",
                                               "cash: наличных в кассе меньше нуля: -1.00"}));
}

TEST(Marking, CodesAsApplicationsWriteThem) {
    // The literal is split after \x1d because the characters that follow are hexadecimal digits
    // and would otherwise be taken into the escape.
    const std::string code = "0104601234567890215abc\x1d" "93AbCd";
    EXPECT_EQ(DecodeBase64(EncodeBase64(code)), code);
    // One to four bytes go through the possible endings: two padding signs, one, none, and then a
    // new group.
    for (std::string bytes : {"a", "ab", "abc", "abcd"}) EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
    EXPECT_EQ(EncodeBase64("ab"), "YWI=");
    EXPECT_EQ(DecodeBase64("YW\r\nI="), "ab");
    // Empty text counts as no Base64 either, so a caller gets nothing rather than an empty code.
    for (const char* none : {"", "Y", "YW=I", "YWI===", "Y*I="}) EXPECT_FALSE(DecodeBase64(none)) << none;
    // The same code however the application spelled its Base64.
    EXPECT_EQ(MarkingCodeBytes("YWI="), MarkingCodeBytes("YWI"));
    EXPECT_EQ(GtinOf(code), "04601234567890");
    // A separator in front of the code is passed over before the leading 01 is looked for.
    EXPECT_EQ(GtinOf("\x1d" + code), "04601234567890");
    EXPECT_FALSE(GtinOf("0204601234567890"));
    // Only 13 digits follow the 01 here, one short of a GTIN.
    EXPECT_FALSE(GtinOf("010460123456789"));
    // The separator cannot be seen, so it is shown as <GS>.
    EXPECT_EQ(ShownMarkingCode(EncodeBase64(code)), "0104601234567890215abc<GS>93AbCd");
    EXPECT_EQ(ShownMarkingCode("AAEC"), "AAEC");  // bytes that are no text: as written
}

// A record of the marking flow, as the register writes it.
std::string Km(const std::string& kind, const std::string& members) {
    // The members are pasted in after the shift, so they must be empty or begin with a comma.
    return "{\"kind\":\"km-" + kind + "\",\"register\":1,\"time\":\"2026-12-21T10:00:00\",\"shift\":1" +
           members + ",\"input\":{}}\n";
}
// The code is given plain and written as Base64. The guid is what a later confirmation refers to.
std::string Request(const std::string& guid, const std::string& code, const std::string& outcome) {
    return Km("request", ",\"guid\":\"" + guid + "\",\"markingCode\":\"" + EncodeBase64(code) +
                             "\",\"plannedStatus\":1,\"outcome\":\"" + outcome + "\"");
}
std::string Confirm(const std::string& guid, int type) {
    return Km("confirm", ",\"guid\":\"" + guid + "\",\"confirmation\":" + std::to_string(type));
}
// A sale of 1.00 a position, each marked with the attributes given.
std::string MarkedSale(int document, const std::vector<std::string>& marks) {
    std::string positions;
    // A mark finishes the start tag itself: it holds the remaining attributes, the ">" and any
    // child elements, while the end tag is added here. A lone ">" therefore makes a position
    // without a code.
    for (const std::string& mark : marks)
        positions += "<FiscalString Name=\\\"Товар\\\" Quantity=\\\"1\\\" PriceWithDiscount=\\\"1\\\" "
                     "AmountWithDiscount=\\\"1\\\" " + mark + "</FiscalString>";
    // At 1.00 a position, the cash equals the number of marks, so no payment finding gets in the
    // way.
    return Line("receipt", 1, document,
                "{\"CheckPackage\":\"<CheckPackage><Parameters OperationType=\\\"1\\\"/><Positions>" +
                    positions + "</Positions><Payments Cash=\\\"" + std::to_string(marks.size()) +
                    "\\\"/></CheckPackage>\"}");
}
// Ends with the ">" that closes the start tag, as MarkedSale expects.
std::string Mark(const std::string& code) { return "MarkingCode=\\\"" + EncodeBase64(code) + "\\\">"; }

TEST(Archive, JudgesMarkedPositionsByTheSessionsRequests) {
    // The first receipt has seven positions: valid, invalid with its code in a child element,
    // wrong status, valid but not confirmed, never requested, checked offline, and unmarked. The
    // code of the second is requested twice and the later request is left unconfirmed, yet it is
    // still judged by its outcome.
    std::string archive =
        Line("shift-open", 1, 1, "{}") + Km("open", "") +
        Request("g1", "A-valid", "valid") + Confirm("g1", 0) +
        Request("g2", "B-invalid", "invalid") + Confirm("g2", 1) +
        Request("g3", "C-status", "status") + Confirm("g3", 0) +
        Request("g4", "D-unconfirmed", "valid") +
        Request("g5", "F-offline", "offline") + Confirm("g5", 0) +
        // Requested again: the latest request counts.
        Request("g6", "B-invalid", "invalid") +
        MarkedSale(2, {Mark("A-valid"),
                       ">" "<GoodCodeData MarkingCode=\\\"" + EncodeBase64("B-invalid") + "\\\"/>",
                       Mark("C-status"), Mark("D-unconfirmed"), Mark("E-never"), Mark("F-offline"),
                       ">"}) +
        // The numbered receipt ended the session; so does the next one's opening.
        MarkedSale(3, {Mark("A-valid")}) +
        Request("g7", "A-valid", "valid") + Confirm("g7", 0) + Km("open", "") +
        MarkedSale(4, {Mark("A-valid")}) +
        Request("g8", "A-valid", "valid") + Confirm("g8", 0) + MarkedSale(5, {Mark("A-valid")});
    Recorded recorded;
    ArchiveReader reader(recorded);
    ReadArchiveText(archive, reader);
    std::vector<std::vector<std::pair<std::string, size_t>>> found;
    std::vector<std::vector<MarkingSign>> signs;
    for (const ArchiveRecord& record : recorded.records) {
        if (!record.IsReceipt()) continue;
        found.emplace_back();
        // Takes the position without asking whether there is one, so the receipts in this test may
        // only have findings that belong to a position.
        for (const Finding& finding : record.findings) found.back().emplace_back(finding.rule, *finding.position);
        signs.emplace_back();
        for (const ReceiptLine& line : record.receipt->lines)
            if (!line.position.markingCode.empty()) signs.back().push_back(SignOf(line.position.markingCheck));
    }
    using S = MarkingSign;
    // Rejection goes by the outcome, "unchecked" by a missing request or confirmation; the offline
    // code, once confirmed, gives neither. The second and third receipts use a code that was valid
    // in a session already over, and the fourth has its request and confirmation in the current
    // one.
    EXPECT_EQ(found, (std::vector<std::vector<std::pair<std::string, size_t>>>{
                         {{"marking-rejected", 2}, {"marking-rejected", 3},
                          {"marking-unchecked", 4}, {"marking-unchecked", 5}},
                         {{"marking-unchecked", 1}},
                         {{"marking-unchecked", 1}},
                         {}}));
    // The sign shows the outcome alone: the unconfirmed code counts as valid here although it has
    // a finding, and the offline one as not checked although it has none.
    EXPECT_EQ(signs, (std::vector<std::vector<MarkingSign>>{
                         {S::Valid, S::NotValid, S::NotValid, S::Valid, S::NotChecked, S::NotChecked},
                         {S::NotChecked}, {S::NotChecked}, {S::Valid}}));
    // Record 2 is the first request, after the shift's opening and the session's.
    EXPECT_EQ(recorded.records[2].guid, "g1");
    EXPECT_TRUE(recorded.records[2].IsMarking());
}

}  // namespace
