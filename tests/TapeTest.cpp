// The tape's columns by display width, and its vocabulary.
#include <gtest/gtest.h>

#include <utf8proc.h>

#include "DisplayWidth.h"
#include "TapeWords.h"

namespace {

TEST(DisplayWidth, CountsColumnsNotCodePoints) {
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
    EXPECT_EQ(OperationWord(5, TapeLanguage::Russian), "");
    // Each revision's attribute of one kind of payment prints as that kind.
    for (const char* kind : {"ElectronicPayment", "CashLessType1", "CashLessType3"})
        EXPECT_EQ(PaymentWord(kind, TapeLanguage::Russian), "БЕЗНАЛИЧНЫМИ") << kind;
    EXPECT_EQ(PaymentWord("PrePayment", TapeLanguage::Russian), "ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)");
    EXPECT_EQ(PaymentWord("Credit", TapeLanguage::Russian), "ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)");
    EXPECT_EQ(PaymentWord("Barter", TapeLanguage::Russian), "ИНОЙ ФОРМОЙ ОПЛАТЫ");
    EXPECT_EQ(PaymentWord("Gold", TapeLanguage::Russian), "");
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
    EXPECT_EQ(SubjectWord(33, TapeLanguage::Russian), "ТМ");
    EXPECT_EQ(SubjectWord(28, TapeLanguage::Russian), "");
}

}  // namespace
