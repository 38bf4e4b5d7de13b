// The tape's and the journal's columns by display width, the tape's vocabulary and
// the page's QR codes.
#include <gtest/gtest.h>

#include <qrcodegen.h>
#include <utf8proc.h>

#include <sstream>

#include "ArchiveViews.h"
#include "DisplayWidth.h"
#include "Marking.h"
#include "QrSvg.h"
#include "Tape.h"
#include "TapeWords.h"

namespace {

// Columns as utf8proc counts them, code point by code point, apart from the
// tape's own counting.
size_t Columns(const std::string& line, bool& startsWithMark) {
    // Width is summed per code point, so a combining mark adds 0 and a wide ideograph adds 2: "e"
    // with an acute accent comes to 1 and "中" to 2.
    size_t width = 0;
    startsWithMark = false;
    for (utf8proc_ssize_t at = 0; at < static_cast<utf8proc_ssize_t>(line.size());) {
        utf8proc_int32_t code = 0;
        utf8proc_ssize_t length = utf8proc_iterate(
            reinterpret_cast<const utf8proc_uint8_t*>(line.data()) + at,
            static_cast<utf8proc_ssize_t>(line.size()) - at, &code);
        // utf8proc_iterate gives a negative length for bytes that are no valid UTF-8. Returning
        // SIZE_MAX then makes the caller's upper bound on the width fail, so a line cut in the
        // middle of a character can't pass as a narrow one.
        if (length <= 0) return SIZE_MAX;
        utf8proc_category_t category = utf8proc_category(code);
        bool mark = category == UTF8PROC_CATEGORY_MN || category == UTF8PROC_CATEGORY_ME ||
                    category == UTF8PROC_CATEGORY_MC;
        // The mark counts as leading when nothing but spaces stands before it, so a mark carried
        // over to an indented continuation line is caught as well.
        if (mark && line.find_first_not_of(' ') == static_cast<size_t>(at)) startsWithMark = true;
        width += static_cast<size_t>(utf8proc_charwidth(code));
        at += length;
    }
    return width;
}

std::string Text(const std::string& archive, TapeLanguage language) {
    // The tape hands its output over piece by piece, and the lambda gathers the pieces in this
    // string by reference. The string is declared first so that it outlives the tape that writes
    // to it.
    std::string text;
    TapeText tape(language, [&text](std::string_view piece) { text += piece; });
    ArchiveReader reader(tape);
    ReadArchiveText(archive, reader);
    return text;
}

// A receipt whose names are wide, carry combining marks, or both, at the places
// where a line of 48 columns ends.
TEST(Tape, EveryLineFitsFortyEightColumnsAndKeepsMarksWithTheirLetters) {
    const std::string accent = "\xCC\x81";  // combining acute accent
    // In the first name 47 letters and the first "e" fill 48 columns, and the accent after them
    // takes none. A break made as soon as 48 columns are full would put that accent at the head of
    // the next line.
    std::string names[] = {
        std::string(47, 'x') + "e" + accent + "e" + accent,
        "",
        "Чай «緑茶» " + std::string(60, '-'),
        "",
    };
    // Thirty ideographs take 60 columns in 90 bytes, so the name must wrap, and counting either
    // code points or bytes would break it at the wrong place.
    for (int i = 0; i < 30; ++i) names[1] += "中";
    // Forty letters with an accent each take 40 columns, though they are at least 80 code points.
    // A count of code points would take the name for one too long for a line.
    for (int i = 0; i < 40; ++i) names[3] += "й" + accent;  // already with a mark of its own
    std::string positions;
    // The quotes are escaped twice: the C++ literal leaves \" in the JSON text, and reading the
    // JSON leaves a plain quote in the XML. Each of the four positions costs 1, which is why the
    // receipt below is paid with Cash 4.
    for (const std::string& name : names)
        positions += "<FiscalString Name=\\\"" + name +
                     "\\\" Quantity=\\\"1\\\" PriceWithDiscount=\\\"1\\\" AmountWithDiscount=\\\"1\\\"/>";
    std::string archive =
        "{\"kind\":\"shift-open\",\"time\":\"2026-12-22T08:00:00\",\"shift\":1,\"doc\":1,\"input\":{}}\n"
        "{\"kind\":\"receipt\",\"time\":\"2026-12-22T08:10:00\",\"shift\":1,\"doc\":2,"
        "\"fiscalSign\":\"1\",\"input\":{\"CheckPackage\":\"<CheckPackage><Parameters "
        "CashierName=\\\"Ким 金 Ён\\\" OperationType=\\\"1\\\"/><Positions>" + positions +
        "</Positions><Payments Cash=\\\"4\\\"/></CheckPackage>\"}}\n";
    for (TapeLanguage language : {TapeLanguage::Russian, TapeLanguage::English}) {
        std::string text = Text(archive, language);
        // Without this a tape that had lost the receipt's names would pass the width checks below,
        // having nothing difficult in it. As an ASSERT it also ends the whole test, so the second
        // language is not tried after a failure in the first.
        ASSERT_NE(text.find("中"), std::string::npos) << text;
        size_t lines = 0;
        for (size_t start = 0; start < text.size(); ++lines) {
            // The walk counts on each line, the last included, ending in a newline: the next start
            // is one past the newline found here.
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            bool startsWithMark = false;
            EXPECT_LE(Columns(line, startsWithMark), kTapeWidth) << line;
            EXPECT_FALSE(startsWithMark) << line;
            start = end + 1;
        }
        // A floor for the number of lines, so that the loop can't pass by having checked next to
        // nothing.
        EXPECT_GT(lines, 20u);
    }
}

// Three marked positions, as the acceptance names them: checked and valid,
// never checked, checked invalid and sold all the same.
TEST(Tape, MarksEachMarkedPositionWithItsCheck) {
    // Gives two archive lines tied by one guid: the request with the outcome of its check, then
    // its confirmation. The code goes in as Base64 because it may hold the separator 0x1D, which
    // neither a JSON string nor XML 1.0 may carry raw.
    auto request = [](const char* guid, const char* code, const char* outcome) {
        return std::string("{\"kind\":\"km-request\",\"time\":\"2026-12-22T08:05:00\",\"shift\":1,\"guid\":\"") +
               guid + "\",\"markingCode\":\"" + EncodeBase64(code) + "\",\"outcome\":\"" + outcome +
               "\",\"input\":{}}\n{\"kind\":\"km-confirm\",\"time\":\"2026-12-22T08:05:01\",\"shift\":1,"
               "\"guid\":\"" + guid + "\",\"confirmation\":0,\"input\":{}}\n";
    };
    // The code is encoded just as in the request above, so a position and a request made from the
    // same code carry the same MarkingCode text.
    auto position = [](const char* name, const char* code) {
        return std::string("<FiscalString Name=\\\"") + name +
               "\\\" Quantity=\\\"1\\\" PriceWithDiscount=\\\"1\\\" AmountWithDiscount=\\\"1\\\" "
               "MarkingCode=\\\"" + EncodeBase64(code) + "\\\"/>";
    };
    // The first position's code was requested as g1 and found valid, the third's as g3 and found
    // invalid, and the second's has no request at all. The literals are split after \x1d because
    // the characters that follow are hexadecimal digits and would otherwise be read as part of the
    // escape.
    std::string archive =
        "{\"kind\":\"shift-open\",\"time\":\"2026-12-22T08:00:00\",\"shift\":1,\"doc\":1,\"input\":{}}\n" +
        request("g1", "0104601234567890215abc\x1d" "93AbCd", "valid") + request("g3", "0104601234567890215xyz", "invalid") +
        "{\"kind\":\"receipt\",\"time\":\"2026-12-22T08:10:00\",\"shift\":1,\"doc\":2,"
        "\"fiscalSign\":\"1\",\"input\":{\"CheckPackage\":\"<CheckPackage><Parameters "
        "OperationType=\\\"1\\\"/><Positions>" +
        position("Молоко", "0104601234567890215abc\x1d" "93AbCd") + position("Сыр", "0104601234567890215def") +
        position("Вода", "0104601234567890215xyz") + "</Positions><Payments Cash=\\\"3\\\"/></CheckPackage>\"}}\n";
    std::string russian = Text(archive, TapeLanguage::Russian);
    // The texts that end in a newline must also end their line on the tape. The last has none, so
    // it matches whatever follows it. The separator inside the first code is expected as the
    // visible <GS>.
    for (const char* line : {"[М+] Молоко\n", " 0104601234567890215abc<GS>93AbCd\n",
                             "  КМ ПРОВЕРЕН, ВАЛИДЕН\n", "[М] Сыр\n", "  КМ НЕ ЗАПРАШИВАЛСЯ\n",
                             "[М-] Вода\n", "  КМ НЕ ВАЛИДЕН\n",
                             "!! позиция 2 «Сыр»: код маркировки не проверен\n",
                             "!! позиция 3 «Вода»: код маркировки не прошел"})
        EXPECT_NE(russian.find(line), std::string::npos) << line << russian;
    // The requests are steps of the flow, not documents: no slip of their own.
    EXPECT_EQ(russian.find("KM-"), std::string::npos) << russian;
    // The names of the goods stay as the package has them, and the tape's own words and marks
    // change. The M in the brackets is the Latin letter here and the Cyrillic one above: they look
    // alike but don't match each other.
    std::string english = Text(archive, TapeLanguage::English);
    for (const char* line : {"[M+] Молоко\n", "[M] Сыр\n", "[M-] Вода\n", "  CODE NOT VALID\n"})
        EXPECT_NE(english.find(line), std::string::npos) << line << english;
}

// Control characters in a package's names and texts: each shown as one
// column's mark, so that none breaks, overwrites or forges a line.
TEST(Tape, ControlCharactersShowAsMarksOfOneColumn) {
    // The text with a NUL is built with an explicit length, since a plain literal would end at the
    // NUL. The literals are split before "b" because b is a hexadecimal digit and would join the
    // escape. U+0085 is expected as a question mark, while the no-break space U+00A0 stays as it
    // is.
    const struct {
        std::string written, shown;
    } marks[] = {
        {"a\tb", "a␉b"}, {"a\rb", "a␍b"}, {"a\nb", "a␊b"}, {std::string("a\0b", 3), "a␀b"},
        {"a\x7F" "b", "a␡b"}, {"a\xC2\x85" "b", "a?b"}, {"Ёж\xC2\xA0", "Ёж\xC2\xA0"},
    };
    for (const auto& m : marks) {
        EXPECT_EQ(VisibleText(m.written), m.shown) << m.written;
        EXPECT_EQ(DisplayWidth(VisibleText(m.written)), DisplayWidth(m.shown));
    }
    // The loop compares two results of DisplayWidth, which could both be wrong in the same way.
    // This fixes the number itself: a letter, one column for the mark, a letter.
    EXPECT_EQ(DisplayWidth("a␉b"), 3u);

    std::string archive =
        "{\"kind\":\"shift-open\",\"time\":\"2026-12-22T08:00:00\",\"shift\":1,\"doc\":1,\"input\":{}}\n"
        "{\"kind\":\"receipt\",\"time\":\"2026-12-22T08:10:00\",\"shift\":1,\"doc\":2,"
        "\"fiscalSign\":\"1\",\"input\":{\"CheckPackage\":\"<CheckPackage><Parameters "
        "OperationType=\\\"1\\\"/><Positions>"
        "<FiscalString Name=\\\"Хлеб&#10;ИТОГ =1.00 НАЛИЧНЫМИ\\\" Quantity=\\\"1\\\" "
        "PriceWithDiscount=\\\"1\\\" AmountWithDiscount=\\\"1\\\"/>"
        "<FiscalString Name=\\\"\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\t\\tЧай\\r\\\" Quantity=\\\"1\\\" "
        "PriceWithDiscount=\\\"1\\\" AmountWithDiscount=\\\"1\\\"/>"
        "<TextString Text=\\\"a&#13;b&#9;c\\u007F\\\"/>"
        "</Positions><Payments Cash=\\\"2\\\"/></CheckPackage>\"}}\n";
    for (TapeLanguage language : {TapeLanguage::Russian, TapeLanguage::English}) {
        std::string text = Text(archive, language);
        ASSERT_NE(text.find("Хлеб␊ИТОГ =1.00"), std::string::npos) << text;
        ASSERT_NE(text.find("a␍b␉c␡"), std::string::npos) << text;
        size_t totals = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            EXPECT_LE(DisplayWidth(line), kTapeWidth) << line;
            // The cast is needed where char is signed: the bytes of Cyrillic letters are above
            // 0x7F and would compare as negative. DEL is not below 0x20, so this check lets it
            // through, and the search for its mark above covers it.
            for (char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20) << line;
            // Counts the lines that begin with the total's word. The receipt has one true total,
            // so a second one in the Russian tape would mean that the name's line feed had started
            // a line.
            totals += line.starts_with(language == TapeLanguage::Russian ? "ИТОГ" : "TOTAL");
            start = end + 1;
        }
        EXPECT_EQ(totals, 1u) << text;
    }
}

// Two registers on one archive: a document that carries its register's data
// prints that register, and so does a later revision's record that carries
// none (its cash); one of TMyClass prints the fixed data. Each QR code carries
// its own storage number and fiscal sign. A correction passed as CheckPackage
// is read as the receipt it is.
TEST(Tape, ARecordWithItsRegistersDataPrintsThatRegister) {
    // A bare JSON member without a comma or braces around it. The records below put the comma
    // before it themselves and leave it out where the register's data is to be missing.
    const std::string identity =
        "\"identity\":{\"CompanyName\":\"ООО Ромашка\",\"INN\":\"7712345678\","
        "\"SaleAddress\":\"Москва, ул. Тверская, 1\",\"SaleLocation\":\"Касса 2\","
        "\"TaxationSystems\":\"0\",\"KKTNumber\":\"0000000001012345\","
        "\"KKTSerialNumber\":\"VS4005000001\",\"FNSerialNumber\":\"9960440300012345\","
        "\"FNSURL\":\"www.nalog.gov.ru\"}";
    // All three sales use this one package, so their QR codes share the sum 45.00 and the
    // operation 1, and differ by time, storage number, document and fiscal sign.
    const std::string package =
        "<CheckPackage><Parameters OperationType=\\\"1\\\"/><Positions><FiscalString "
        "Name=\\\"Хлеб\\\" Quantity=\\\"1\\\" PriceWithDiscount=\\\"45\\\" "
        "AmountWithDiscount=\\\"45\\\"/></Positions><Payments Cash=\\\"45\\\"/></CheckPackage>";
    // The checks below go by the position of a record here: 0 the opening, 1 the receipt, 2 the
    // correction, 3 the receipt without identity or revision, 4 the cash record with a revision
    // but no identity. Record 4 must print the register last given in record 2, although record 3
    // with the fixed data stands between them.
    std::string archive =
        "{\"kind\":\"shift-open\",\"time\":\"2026-12-22T08:00:00\",\"shift\":1,\"doc\":1,\"input\":{}," +
        identity + "}\n"
        "{\"kind\":\"receipt\",\"time\":\"2026-12-22T08:10:00\",\"shift\":1,\"doc\":2,"
        "\"fiscalSign\":\"3141592653\",\"input\":{\"CheckPackage\":\"" + package + "\"}," +
        identity + "}\n"
        "{\"kind\":\"correction\",\"time\":\"2026-12-22T08:20:00\",\"shift\":1,\"doc\":3,"
        "\"fiscalSign\":\"2718281828\",\"input\":{\"CheckPackage\":\"" + package + "\"}," +
        identity + "}\n"
        "{\"kind\":\"receipt\",\"time\":\"2026-12-22T08:30:00\",\"shift\":1,\"doc\":4,"
        "\"fiscalSign\":\"00010101\",\"input\":{\"CheckPackage\":\"" + package + "\"}}\n"
        "{\"kind\":\"cash\",\"time\":\"2026-12-22T08:40:00\",\"shift\":1,\"revision\":4005,"
        "\"input\":{\"Amount\":100}}\n";

    // Keeps the slips themselves rather than the printed text, because the QR content is a field
    // of its own beside the lines. Slips are stored in the order the records are read, so an index
    // is a record's place in the archive.
    struct Slips : ArchiveVisitor {
        TapeLayout layout{TapeLanguage::Russian};
        std::vector<TapeSlip> slips;
        void Record(const ArchiveRecord& record, std::string_view, const Shift& shift) override {
            slips.push_back(layout.Slip(record, shift));
        }
    } out;
    ArchiveReader reader(out);
    ReadArchiveText(archive, reader);
    // Must end the test when it fails, since the checks below index up to slip 4.
    ASSERT_EQ(out.slips.size(), 5u);
    auto text = [&](size_t i) {
        std::string all;
        for (const std::string& line : out.slips[i].lines) all += line + "\n";
        return all;
    };
    for (size_t i : {0, 1, 2, 4}) {
        std::string slip = text(i);
        for (const char* expected : {"ООО Ромашка", "7712345678", "Москва, ул. Тверская, 1", "Касса 2"})
            EXPECT_NE(slip.find(expected), std::string::npos) << expected << "\n" << slip;
        // The register's own data must take the place of the fixed data, not stand beside it.
        EXPECT_EQ(slip.find(TheRegisterData().organisation), std::string::npos) << slip;
    }
    // The numbers of the storage and the register and the tax site's address are asked only of the
    // receipt and the correction. For the opening and the cash slip nothing is claimed about them.
    for (size_t i : {1, 2}) {
        std::string slip = text(i);
        for (const char* expected : {"9960440300012345", "0000000001012345", "VS4005000001",
                                     "www.nalog.gov.ru"})
            EXPECT_NE(slip.find(expected), std::string::npos) << expected << "\n" << slip;
        EXPECT_NE(slip.find("Хлеб"), std::string::npos) << slip;
    }
    // The time is cut to minutes (08:10:00 gives T0810), the sum has two decimals, i is the
    // document number and n the operation type. The correction has n=1 too, from its package.
    EXPECT_EQ(out.slips[1].qr, "t=20261222T0810&s=45.00&fn=9960440300012345&i=2&fp=3141592653&n=1");
    EXPECT_EQ(out.slips[2].qr, "t=20261222T0820&s=45.00&fn=9960440300012345&i=3&fp=2718281828&n=1");
    // The sign 00010101 must keep its leading zeros, so it can't pass through a number on its way
    // from the archive. The storage number here is the fixed one, as the record has none of its
    // own.
    EXPECT_EQ(out.slips[3].qr, "t=20261222T0830&s=45.00&fn=" + TheRegisterData().storageNumber +
                                   "&i=4&fp=00010101&n=1");
    EXPECT_NE(text(3).find(TheRegisterData().organisation), std::string::npos);
    EXPECT_EQ(text(3).find("Ромашка"), std::string::npos);
}

// What the slips print of the operator's exchange and the storage's life.
TEST(Tape, TheOperatorsExchangeAndTheStoragesReports) {
    // Unlike the fragment in the test before, this one begins with its comma and brings the
    // revision along, so it goes right after a value.
    const std::string identity =
        ",\"revision\":4005,\"identity\":{\"CompanyName\":\"ООО Ромашка\",\"FNSerialNumber\":\"9999078911112222\"}";
    // Makes a report of the storage for a given OperationType. The searches below ask that all
    // three titles appear, but don't tell which type gave which title.
    auto storage = [&](int type, int document) {
        return "{\"kind\":\"fn-operation\",\"time\":\"2026-12-22T09:00:00\",\"shift\":1,\"doc\":" +
               std::to_string(document) + identity + ",\"input\":{\"OperationType\":" +
               std::to_string(type) + "}}\n";
    };
    // The opening carries all four warnings and waits for the operator. The last line confirms
    // document 1 a day later, and has neither a document number nor an identity of its own.
    std::string archive =
        "{\"kind\":\"shift-open\",\"time\":\"2026-12-22T08:00:00\",\"shift\":1,\"doc\":1" + identity +
        ",\"warnings\":[\"OperatorLate\",\"FNError\",\"FNOverflow\",\"FNFail\"],"
        "\"operator\":\"waiting\",\"input\":{}}\n"
        "{\"kind\":\"settlements\",\"time\":\"2026-12-22T08:30:00\",\"shift\":1,\"doc\":2" + identity +
        ",\"backlog\":{\"count\":1,\"firstNumber\":1,\"firstDateTime\":\"2026-12-22T08:00:00\"},"
        "\"input\":{}}\n" +
        storage(3, 3) + storage(1, 4) + storage(2, 5) +
        "{\"kind\":\"operator-confirm\",\"time\":\"2026-12-23T10:00:00\",\"shift\":1,\"confirms\":1,"
        "\"operatorSign\":\"0123456789\",\"input\":{}}\n";
    std::string russian = Text(archive, TapeLanguage::Russian);
    // The spaces inside the texts are part of what is checked, as they push the value to the right
    // edge: the date's label takes 26 columns, then 6 spaces and 16 characters of date make 48.
    // The confirmation's title and its number are matched across the newline, so they must be
    // neighbouring lines.
    for (const char* expected :
         {"ПРЕВЫШЕНО ВРЕМЯ ОЖИДАНИЯ ОТВЕТА ОФД", "НЕОБХОДИМА СРОЧНАЯ ЗАМЕНА ФН", "ПЕРЕПОЛНЕНИЕ ПАМЯТИ ФН",
          "ИСЧЕРПАНИЕ РЕСУРСА ФН", "ОЖИДАЕТ ПОДТВЕРЖДЕНИЯ ОФД",
          "НЕПЕРЕДАННЫХ ФД                                1",
          "ПЕРВЫЙ НЕПЕРЕДАННЫЙ ФД №                       1",
          "ДАТА ПЕРВОГО НЕПЕРЕДАННОГО      22.12.2026 08:00", "ОТЧЕТ О ЗАКРЫТИИ ФН",
          "ОТЧЕТ О РЕГИСТРАЦИИ", "ОТЧЕТ ОБ ИЗМЕНЕНИИ ПАРАМЕТРОВ РЕГИСТРАЦИИ", "ФН № 9999078911112222",
          "ПОДТВЕРЖДЕНИЕ ОФД\nФД № 1                            ФПО 0123456789",
          "23.12.2026 10:00"})
        EXPECT_NE(russian.find(expected), std::string::npos) << expected << "\n" << russian;
    // The first and the last occurrence being the same place means that there is just one. The
    // list above has already shown that there is one at all.
    EXPECT_EQ(russian.find("ОЖИДАЕТ"), russian.rfind("ОЖИДАЕТ")) << "only the document that waits";
    std::string english = Text(archive, TapeLanguage::English);
    for (const char* expected : {"OPERATOR'S ANSWER OVERDUE", "FISCAL STORAGE CLOSING REPORT",
                                 "OPERATOR'S CONFIRMATION"})
        EXPECT_NE(english.find(expected), std::string::npos) << expected << "\n" << english;
}

// The later revisions' copy of a receipt and their application's details
// print under their own titles, the copy naming the receipt it copies.
TEST(Tape, ACopyAndTheApplicationsDetailsUnderTheirTitles) {
    // Neither record has a "doc" of its own. The 17 printed on the copy can come only from
    // CheckNumber in its input.
    const std::string archive =
        "{\"kind\":\"check-copy\",\"time\":\"2026-12-22T08:00:00\",\"shift\":1,\"revision\":4005,"
        "\"input\":{\"CheckNumber\":17}}\n"
        "{\"kind\":\"application\",\"time\":\"2026-12-22T08:01:00\",\"shift\":1,\"revision\":4005,"
        "\"input\":{\"XMLApplicationParameters\":\"<Parameters/>\"}}\n";
    std::string russian = Text(archive, TapeLanguage::Russian);
    for (const char* expected : {"КОПИЯ ЧЕКА", "ФД №                                          17",
                                 "СВЕДЕНИЯ О ПРИЛОЖЕНИИ"})
        EXPECT_NE(russian.find(expected), std::string::npos) << expected << "\n" << russian;
    std::string english = Text(archive, TapeLanguage::English);
    EXPECT_NE(english.find("RECEIPT COPY"), std::string::npos) << english;
    // The record's kind in capitals must not stand in for a title.
    EXPECT_EQ(english.find("CHECK-COPY"), std::string::npos) << english;
}

// After the shift's closing, what the register records outside a shift: its
// block ends with the figures only where they count something.
TEST(Tape, AnOutOfShiftBlockEndsWithItsFiguresOnlyWhenTheyCountSomething) {
    // The rest begins with its own comma, since it follows the shift's number directly. All
    // records name shift 1, including those that come after its closing.
    auto line = [](const std::string& kind, const std::string& rest) {
        return "{\"kind\":\"" + kind + "\",\"time\":\"2026-12-22T09:00:00\",\"shift\":1" + rest + "}\n";
    };
    const std::string day = line("shift-open", ",\"doc\":1,\"input\":{}") +
                            line("shift-close", ",\"doc\":2,\"input\":{}");
    // A refusal and the application's details are recorded without adding to any figure, so their
    // block has none. Cash and an X report do count.
    const struct {
        std::string after;
        bool figures;
    } cases[] = {
        {line("application", ",\"revision\":4005,\"input\":{\"XMLApplicationParameters\":\"<P/>\"}"), false},
        {line("km-open", ",\"revision\":4005,\"input\":{}"), false},  // prints nothing at all
        {line("refused", ",\"method\":\"OpenShift\",\"code\":1,\"reason\":\"Нет связи\",\"input\":{}"), false},
        {line("cash", ",\"input\":{\"Amount\":100}"), true},
        {line("x-report", ",\"doc\":3,\"input\":{}"), true},
    };
    for (const auto& c : cases) {
        std::string tape = Text(day + c.after, TapeLanguage::Russian);
        // The heading and the rule of equals signs must come or stay away together. As the whole
        // tape is searched, the false cases also show that the closed shift before them prints
        // neither.
        EXPECT_EQ(tape.find("ВНЕ СМЕНЫ") != std::string::npos, c.figures) << tape;
        EXPECT_EQ(tape.find("===") != std::string::npos, c.figures) << tape;
    }
    // A shift left open shows its figures, naughts and all.
    std::string open = Text(line("shift-open", ",\"doc\":1,\"input\":{}"), TapeLanguage::Russian);
    // The count is matched across the newline, so it must stand directly under the heading, and
    // the 0 must be printed rather than left out.
    EXPECT_NE(open.find("СМЕНА № 1 (СМЕНА НЕ ЗАКРЫТА)\nЧЕКОВ ЗА СМЕНУ                                 0"),
              std::string::npos)
        << open;
}

// The journal's columns stay where the heading puts them, whatever a cell's
// width: a long kind or method name pushes the cells after it only where it must.
TEST(Journal, EveryRowKeepsTheHeadingsColumns) {
    // Each record strains the columns in its own way: an ordinary receipt, a long kind, a long
    // method name, and a Cyrillic kind with large numbers, whose bytes outnumber its columns.
    const std::string archive =
        "{\"kind\":\"receipt\",\"time\":\"2026-12-22T09:00:00\",\"shift\":1,\"doc\":2,"
        "\"input\":{\"CheckPackage\":\"<CheckPackage><Parameters OperationType=\\\"1\\\"/><Positions>"
        "<FiscalString Name=\\\"Чай\\\" Quantity=\\\"1\\\" PriceWithDiscount=\\\"10\\\" "
        "AmountWithDiscount=\\\"10\\\"/></Positions><Payments Cash=\\\"10\\\"/></CheckPackage>\"}}\n"
        "{\"kind\":\"operator-confirm\",\"time\":\"2026-12-22T10:00:00\",\"shift\":1,\"confirms\":2,"
        "\"operatorSign\":\"0123456789\",\"input\":{}}\n"
        "{\"kind\":\"refused\",\"time\":\"2026-12-22T10:05:00\",\"shift\":1,"
        "\"method\":\"ReportCurrentStatusOfSettlements\",\"code\":1,\"reason\":\"Нет связи\",\"input\":{}}\n"
        "{\"kind\":\"фискальный\",\"time\":\"2026-12-22T10:06:00\",\"shift\":12345,\"doc\":123456,"
        "\"input\":{}}\n";
    JournalTable journal;
    ArchiveReader reader(journal);
    ReadArchiveText(archive, reader);
    std::vector<std::string> rows;
    // The end of each row is found in the loop's condition, so text after the last newline would
    // not become a row. The heading and four records make the five rows asked for below.
    for (size_t at = 0, end; (end = journal.text.find('\n', at)) != std::string::npos; at = end + 1)
        rows.push_back(journal.text.substr(at, end - at));
    ASSERT_EQ(rows.size(), 5u) << journal.text;
    // Cutting by bytes works here because the row is plain ASCII up to that point. The time takes
    // 19, the gap 2, the kind 16, then 8 spaces and the shift's digit reach column 46.
    EXPECT_EQ(rows[2].substr(0, 88), "2026-12-22T10:00:00  operator-confirm        1  confirms 2"
                                     "                             0");
    // The shift's column ends at 46 and the findings' at 88 on every row.
    const char* shifts[] = {"shift", "1", "1", "1", "12345"};
    for (size_t i = 0; i < rows.size(); ++i) {
        for (auto [columns, cell] : {std::pair<size_t, std::string_view>{46, shifts[i]},
                                     {88, i == 0 ? "findings" : "0"}}) {
            // The prefix must end with the cell and be exactly as wide as asked, and a space or
            // the row's end must follow. Without that last condition a longer number cut at the
            // bound could pass for the cell. The prefix's length in bytes serves as the index of
            // the next byte, which holds for the Cyrillic row too.
            std::string_view before = DisplayPrefix(rows[i], columns);
            EXPECT_TRUE(before.ends_with(cell) && DisplayWidth(before) == columns &&
                        (before.size() == rows[i].size() || rows[i][before.size()] == ' '))
                << "column " << columns << ": " << rows[i];
        }
    }
    // The method's name takes 32 columns: 46 for the shift's end, 2 of gap, 32, then 7 spaces and
    // the 0 come to 88, so even this name moves nothing.
    EXPECT_NE(rows[3].find("      1  ReportCurrentStatusOfSettlements       0  code 1: Нет связи"),
              std::string::npos)
        << rows[3];
}

// The modules a code's path draws, read back from its strokes: each a move
// ("M x y.5", or "m dx 0" from the end of the run before) and a run "h n".
std::vector<std::vector<bool>> DrawnModules(const std::string& svg, int side) {
    std::vector<std::vector<bool>> dark(side, std::vector<bool>(side));
    // The space before d is part of the search, so an attribute whose name merely ends in d is not
    // taken. The 4 added below is the length of the searched text, which leads to the path's first
    // command.
    size_t from = svg.find(" d=\"");
    std::istringstream path(svg.substr(from + 4, svg.find('"', from + 4) - from - 4));
    int x = 0, y = 0;
    char command;
    while (path >> command) {
        double dx, dy;
        int run;
        char h;
        path >> dx >> dy >> h >> run;
        EXPECT_EQ(h, 'h');
        // A move with M is absolute. The stroke runs along the middle of a row, so 4.5 is cut to
        // row 4, and the check on the half makes sure nothing else was cut off.
        if (command == 'M') {
            x = static_cast<int>(dx);
            y = static_cast<int>(dy);
            EXPECT_EQ(dy, y + 0.5);
        } else {
            EXPECT_EQ(command, 'm');
            EXPECT_EQ(dy, 0);
            // A relative move starts where the last run ended and stays in its row. After "M 4
            // 4.5" and "h 7" x is 11, so "m 1 0" and "h 3" darken modules 12 to 14.
            x += static_cast<int>(dx);
        }
        // The bounds are checked by at(), so a stroke outside the picture throws and fails the
        // test instead of writing past the rows.
        for (int i = 0; i < run; ++i) dark.at(y).at(x + i) = true;
        x += run;
    }
    return dark;
}

// From the smallest code to the largest, whose rows take three words: the
// path draws the library's modules exactly, inside a quiet zone of four.
TEST(QrSvg, DrawsEveryModuleOfTheCodeAndNothingElse) {
    // 2331 bytes is the most that a version 40 code holds at medium correction. Its side is 177
    // modules, more than two words of 64 bits.
    for (size_t length : {1, 17, 60, 300, 1000, 2331}) {
        std::string text;
        // The small letters keep the text in byte mode, where each character costs a whole byte.
        // Capitals and digits alone would be packed tighter and give smaller codes.
        for (size_t i = 0; i < length; ++i) text += "t=2026&s=1.00&fn=9x"[i % 19];
        std::string svg = "<p>";
        ASSERT_TRUE(AppendQrSvg(svg, text)) << length;
        uint8_t code[qrcodegen_BUFFER_LEN_MAX], work[qrcodegen_BUFFER_LEN_MAX];
        // The comparison holds only if these settings are the ones AppendQrSvg uses: with another
        // mask or correction level the same text gives other modules. The last argument lets the
        // library raise the level where the chosen version has room.
        ASSERT_TRUE(qrcodegen_encodeText(text.c_str(), work, code, qrcodegen_Ecc_MEDIUM, 1, 40,
                                         qrcodegen_Mask_2, true));
        // The 8 are four light modules on each of two sides. The smallest code has 21 modules, so
        // its side is 29 and its picture 116 pixels, at 4 a module.
        int size = qrcodegen_getSize(code), side = size + 8;
        std::string pixels = std::to_string(side * 4), sides = std::to_string(side);
        // The expected text begins with the "<p>" already in the string, so this also shows that
        // the code is appended and nothing before it is lost.
        EXPECT_EQ(svg.rfind("<p><svg class=\"qr\" width=\"" + pixels + "\" height=\"" + pixels +
                                "\" viewBox=\"0 0 " + sides + " " + sides + "\"", 0), 0u);
        EXPECT_TRUE(svg.ends_with("\"/></svg>"));
        std::vector<std::vector<bool>> dark = DrawnModules(svg, side);
        int wrong = 0;
        // The loop covers the quiet zone as well. There x - 4 or y - 4 falls outside the code, for
        // which qrcodegen_getModule answers false, so a stroke in the margin counts as wrong.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                wrong += dark[y][x] != qrcodegen_getModule(code, x - 4, y - 4);
        EXPECT_EQ(wrong, 0) << length << " characters, " << size << " modules a side";
    }
    // One character more than the largest code takes. The refusal must leave the output as it was,
    // without a half-written picture.
    std::string beyond(2332, 'x'), out = "kept";
    EXPECT_FALSE(AppendQrSvg(out, beyond));
    EXPECT_EQ(out, "kept");
}

TEST(DisplayWidth, CountsColumnsNotCodePoints) {
    // "ИТОГ =165.00" is 16 bytes but 12 columns, as each Cyrillic letter takes two bytes. In the
    // last case 0xFF, "a" and the cut-off 0xC3 count one each.
    const struct {
        const char* text;
        size_t width;
    } cases[] = {
        {"", 0},
        {"ИТОГ =165.00", 12},
        {"中文", 4},                // wide
        {"e\xCC\x81", 1},          // e and a combining acute accent
        {"\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA", 2},  // a flag: two regional indicators, one character
        {"\xFF" "a\xC3", 3},       // bytes that begin no valid UTF-8 take a column each
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(DisplayWidth, PrefixKeepsWholeCharacters) {
    // The result may be narrower than asked: two ideographs take 4 of the 5 columns, and the third
    // would make 6. With a bound of 1 the accented "e" is left out whole, marks included.
    const struct {
        const char* text;
        size_t columns;
        const char* prefix;
    } cases[] = {
        {"abc", 2, "ab"},
        {"中文字", 5, "中文"},                       // the third would pass the bound
        {"ae\xCC\x81" "b", 2, "ae\xCC\x81"},       // the mark stays with its letter
        {"ae\xCC\x81\xCC\xA3" "b", 1, "a"},        // never a letter without its marks
        {"abc", 10, "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(DisplayPrefix(c.text, c.columns), c.prefix) << c.text;
}

TEST(TapeWords, NamesTheLawsKindsInBothLanguages) {
    EXPECT_EQ(OperationWord(2, TapeLanguage::Russian), "ВОЗВРАТ ПРИХОДА");
    EXPECT_EQ(OperationWord(3, TapeLanguage::English), "PURCHASE");
    // A number that has no word gives an empty text rather than a failure, and the other lookups
    // below do the same with values they don't know.
    EXPECT_EQ(OperationWord(5, TapeLanguage::Russian), "");
    // Each revision's attribute of one kind of payment prints as that kind.
    for (const char* kind : {"ElectronicPayment", "CashLessType1", "CashLessType3"})
        EXPECT_EQ(PaymentWord(kind, TapeLanguage::Russian), "БЕЗНАЛИЧНЫМИ") << kind;
    EXPECT_EQ(PaymentWord("PrePayment", TapeLanguage::Russian), "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)");
    EXPECT_EQ(PaymentWord("Credit", TapeLanguage::Russian), "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)");
    EXPECT_EQ(PaymentWord("Barter", TapeLanguage::Russian), "ИНОЙ ФОРМОЙ ОПЛАТЫ");
    EXPECT_EQ(PaymentWord("Gold", TapeLanguage::Russian), "");
    // The total's wording is not simply the position's with a word in front: 0 reads "СУММА С НДС
    // 0%", while 20 reads "СУММА НДС 20%". An unknown 12 is printed without the percent sign.
    const struct {
        const char* rate;
        const char* position;
        const char* total;
    } rates[] = {
        {"20", "НДС 20%", "СУММА НДС 20%"},
        {"20/120", "НДС 20/120", "СУММА НДС 20/120"},
        {"none", "БЕЗ НДС", "СУММА БЕЗ НДС"},
        {"0", "НДС 0%", "СУММА С НДС 0%"},
        {"12", "НДС 12", "СУММА НДС 12"},  // not a rate of the law: as written
    };
    for (const auto& r : rates) {
        EXPECT_EQ(VatWord(r.rate, TapeLanguage::Russian), r.position);
        EXPECT_EQ(VatTotalWord(r.rate, TapeLanguage::Russian), r.total);
    }
    EXPECT_EQ(VatWord("10/110", TapeLanguage::English), "VAT 10/110");
    EXPECT_EQ(TaxSystemWord(0, TapeLanguage::Russian), "СНО: ОСН");
    EXPECT_EQ(TaxSystemWord(1, TapeLanguage::Russian), "СНО: УСН доход");
    EXPECT_EQ(TaxSystemWord(6, TapeLanguage::Russian), "");
    EXPECT_EQ(PaymentMethodWord(4, TapeLanguage::Russian), "ПОЛНЫЙ РАСЧЕТ");
    EXPECT_EQ(SubjectWord(1, TapeLanguage::Russian), "ТОВАР");
    // 33 has a word and the lower 28 has none, so the known numbers have gaps and a check against
    // the highest one would not do.
    EXPECT_EQ(SubjectWord(33, TapeLanguage::Russian), "ТМ");
    EXPECT_EQ(SubjectWord(28, TapeLanguage::Russian), "");
}

}  // namespace
