/*
 * Holds the tape's vocabulary as constant Russian and English pairs and looks words up by enum
 * value, by number or by attribute name. Numbered does the lookup for the operation, tax system,
 * payment method and subject tables, checking the range and giving an empty view outside it. VAT
 * rates first pass through ReadRate, which recognises the known spellings, and are then put into
 * words by VatWord and VatTotalWord. Results that are views point to literals and stay valid; the
 * functions that join text return strings.
 */
#include "TapeWords.h"

#include <array>
#include <utility>

namespace {

using Pair = WordPair;

// In the order of TapeWord.
constexpr Pair kWords[] = {
    {"КАССОВЫЙ ЧЕК", "CASH RECEIPT"},
    {"КАССОВЫЙ ЧЕК КОРРЕКЦИИ", "CORRECTION RECEIPT"},
    {"ИТОГ", "TOTAL"},
    {"СДАЧА", "CHANGE"},
    {"КАССИР", "CASHIER"},
    {"ИНН", "TAXPAYER ID"},
    {"АДРЕС", "ADDRESS"},
    {"МЕСТО РАСЧЕТОВ", "PLACE OF SETTLEMENT"},
    {"СМЕНА №", "SHIFT #"},
    {"ЧЕК №", "RECEIPT #"},
    {"ФД №", "DOCUMENT #"},
    {"ФП", "FISCAL SIGN"},
    {"ФН №", "FISCAL STORAGE #"},
    {"РН ККТ", "REGISTRATION #"},
    {"ЗН ККТ", "SERIAL #"},
    {"САЙТ ФНС", "TAX SERVICE SITE"},
    {"СНО", "TAX SYSTEM"},
    {"ЭЛ. АДР. ПОКУПАТЕЛЯ", "BUYER'S E-MAIL"},
    {"ТЕЛ. ПОКУПАТЕЛЯ", "BUYER'S PHONE"},
    {"ПОКУПАТЕЛЬ", "BUYER"},
    {"ИНН ПОКУПАТЕЛЯ", "BUYER'S TAXPAYER ID"},
    {"ОСНОВАНИЕ", "BASIS"},
    {"САМОСТОЯТЕЛЬНО", "ON OWN INITIATIVE"},
    {"ПО ПРЕДПИСАНИЮ", "BY ORDER"},
    {"ОТЧЕТ ОБ ОТКРЫТИИ СМЕНЫ", "SHIFT OPENING REPORT"},
    {"ОТЧЕТ О ЗАКРЫТИИ СМЕНЫ", "SHIFT CLOSING REPORT"},
    {"X-ОТЧЕТ", "X REPORT"},
    {"ОТЧЕТ О ТЕКУЩЕМ СОСТОЯНИИ РАСЧЕТОВ", "SETTLEMENTS REPORT"},
    {"ВНЕСЕНИЕ", "CASH IN"},
    {"ВЫПЛАТА", "CASH OUT"},
    {"ОТКАЗ", "REFUSED"},
    {"ПРИЧИНА", "REASON"},
    {"НЕФИСКАЛЬНЫЙ ДОКУМЕНТ", "TEXT DOCUMENT"},
    {"ОПЕРАЦИЯ С ФН", "FISCAL STORAGE OPERATION"},
    {"СУММА", "AMOUNT"},
    {"ЧЕКОВ ЗА СМЕНУ", "RECEIPTS IN SHIFT"},
    {"ФД ЗА СМЕНУ", "DOCUMENTS IN SHIFT"},
    {"(документ не читается)", "(the document cannot be read)"},
    {"(без названия)", "(no name)"},
    {"ЧЕК ОТПРАВЛЕН В ЭЛЕКТРОННОЙ ФОРМЕ", "SENT ELECTRONICALLY"},
    {"ИТОГИ СМЕНЫ НА МОМЕНТ ОТЧЕТА", "SHIFT TOTALS SO FAR"},
    {"ВНЕСЕНИЙ", "CASH IN"},
    {"ВЫПЛАТ", "CASH OUT"},
    {"ЗАМЕЧАНИЙ", "FINDINGS"},
    {"ВНЕ СМЕНЫ", "NO SHIFT OPEN"},
    {"СМЕНА НЕ ЗАКРЫТА", "SHIFT STILL OPEN"},
    {"НАЛИЧНЫХ В КАССЕ", "CASH IN DRAWER"},
    {"ИНН КАССИРА", "CASHIER'S TAXPAYER ID"},
    {"КОД", "CODE"},
    {"ПРИЗНАК РАСЧЕТА", "OPERATION"},
    {"ПОЛУЧЕНО", "RECEIVED"},
    {"ВЫДАНО", "PAID OUT"},
    {"КОРР.", "CORRECTION,"},
    {"КОЛ-ВО", "QTY"},
    {"СКИДКА", "DISCOUNT"},
    {"[М+]", "[M+]"},
    {"[М-]", "[M-]"},
    {"[М]", "[M]"},
    {"КМ ПРОВЕРЕН, ВАЛИДЕН", "CODE CHECKED, VALID"},
    {"КМ НЕ ВАЛИДЕН", "CODE NOT VALID"},
    {"СТАТУС НЕ ПОДТВЕРЖДЕН", "STATUS FORBIDS SALE"},
    {"НЕТ ОТВЕТА ОИСМ", "NO ANSWER FROM THE OPERATOR"},
    {"КМ НЕ ЗАПРАШИВАЛСЯ", "CODE NOT REQUESTED"},
    {"КМ НЕ ПОДТВЕРЖДЕН", "CODE NOT CONFIRMED"},
    {"КОПИЯ ЧЕКА", "RECEIPT COPY"},
    {"СВЕДЕНИЯ О ПРИЛОЖЕНИИ", "APPLICATION DETAILS"},
};
// Fails the build when a word is added to the enum or the table alone. It compares counts, so two
// rows swapped in the table still compile and print each other's words. Application must remain
// the last enumerator for the check to cover the whole enum.
static_assert(std::size(kWords) == static_cast<size_t>(TapeWord::Application) + 1);

// Looked up by codes that start at 1, so the order of rows is their numbering: 2 is the second
// row, "SALE RETURN".
constexpr Pair kOperations[] = {
    {"ПРИХОД", "SALE"},
    {"ВОЗВРАТ ПРИХОДА", "SALE RETURN"},
    {"РАСХОД", "PURCHASE"},
    {"ВОЗВРАТ РАСХОДА", "PURCHASE RETURN"},
};

// These kinds are named because most serve several attributes in kPayments: the three CashLessType
// names, for instance, all print as kNonCash.
constexpr Pair kCash = {"НАЛИЧНЫМИ", "CASH"};
constexpr Pair kNonCash = {"БЕЗНАЛИЧНЫМИ", "NON-CASH"};
constexpr Pair kAdvance = {"ПРЕДВАРИТЕЛЬНАЯ ОПЛАТА (АВАНС)", "PREPAYMENT (ADVANCE)"};
constexpr Pair kCredit = {"ПОСЛЕДУЮЩАЯ ОПЛАТА (КРЕДИТ)", "POSTPAYMENT (CREDIT)"};
constexpr Pair kOther = {"ИНОЙ ФОРМОЙ ОПЛАТЫ", "OTHER FORM OF PAYMENT"};

// Each revision's name of a payment attribute and the kind the law prints.
constexpr std::pair<std::string_view, Pair> kPayments[] = {
    {"Cash", kCash},           {"ElectronicPayment", kNonCash}, {"CashLessType1", kNonCash},
    {"CashLessType2", kNonCash}, {"CashLessType3", kNonCash},   {"AdvancePayment", kAdvance},
    {"PrePayment", kAdvance},  {"Credit", kCredit},             {"PostPayment", kCredit},
    {"CashProvision", kOther}, {"Barter", kOther},
};

// TaxVariant 0 to 5.
constexpr Pair kTaxSystems[] = {
    {"ОСН", "general"},      {"УСН доход", "simplified, income"},
    {"УСН доход - расход", "simplified, income less expenses"},
    {"ЕНВД", "imputed income"}, {"ЕСХН", "agricultural"}, {"ПСН", "patent"},
};

// Codes 1 to 7 by position. Inserting a row in the middle would shift the meaning of every code
// after it.
constexpr Pair kPaymentMethods[] = {
    {"ПРЕДОПЛАТА 100%", "FULL PREPAYMENT"},
    {"ПРЕДОПЛАТА", "PREPAYMENT"},
    {"АВАНС", "ADVANCE"},
    {"ПОЛНЫЙ РАСЧЕТ", "FULL PAYMENT"},
    {"ЧАСТИЧНЫЙ РАСЧЕТ И КРЕДИТ", "PARTIAL PAYMENT AND CREDIT"},
    {"ПЕРЕДАЧА В КРЕДИТ", "ON CREDIT"},
    {"ОПЛАТА КРЕДИТА", "CREDIT PAYMENT"},
};

// 1 to 33; the numbers 28 and 29 are not used.
constexpr Pair kSubjects[] = {
    {"ТОВАР", "GOODS"},
    {"ПОДАКЦИЗНЫЙ ТОВАР", "EXCISABLE GOODS"},
    {"РАБОТА", "WORK"},
    {"УСЛУГА", "SERVICE"},
    {"СТАВКА АЗАРТНОЙ ИГРЫ", "GAMBLING BET"},
    {"ВЫИГРЫШ АЗАРТНОЙ ИГРЫ", "GAMBLING WIN"},
    {"ЛОТЕРЕЙНЫЙ БИЛЕТ", "LOTTERY TICKET"},
    {"ВЫИГРЫШ ЛОТЕРЕИ", "LOTTERY WIN"},
    {"ПРЕДОСТАВЛЕНИЕ РИД", "INTELLECTUAL PROPERTY"},
    {"ПЛАТЕЖ", "PAYMENT"},
    {"АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ", "AGENT'S FEE"},
    {"СОСТАВНОЙ ПРЕДМЕТ РАСЧЕТА", "COMPOSITE SUBJECT"},
    {"ИНОЙ ПРЕДМЕТ РАСЧЕТА", "OTHER SUBJECT"},
    {"ИМУЩЕСТВЕННОЕ ПРАВО", "PROPERTY RIGHT"},
    {"ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД", "NON-OPERATING INCOME"},
    {"СТРАХОВЫЕ ВЗНОСЫ", "INSURANCE CONTRIBUTIONS"},
    {"ТОРГОВЫЙ СБОР", "TRADE FEE"},
    {"КУРОРТНЫЙ СБОР", "RESORT FEE"},
    {"ЗАЛОГ", "DEPOSIT"},
    {"РАСХОД", "EXPENSE"},
    {"ВЗНОСЫ НА ОПС ИП", "PENSION CONTRIBUTIONS, SELF-EMPLOYED"},
    {"ВЗНОСЫ НА ОПС", "PENSION CONTRIBUTIONS"},
    {"ВЗНОСЫ НА ОМС ИП", "MEDICAL CONTRIBUTIONS, SELF-EMPLOYED"},
    {"ВЗНОСЫ НА ОМС", "MEDICAL CONTRIBUTIONS"},
    {"ВЗНОСЫ НА ОСС", "SOCIAL CONTRIBUTIONS"},
    {"ПЛАТЕЖ КАЗИНО", "CASINO PAYMENT"},
    {"ВЫДАЧА ДС", "CASH HANDED OUT"},
    {"", ""},
    {"", ""},
    {"АТНМ", "EXCISABLE GOODS, UNMARKED"},
    {"АТМ", "EXCISABLE GOODS, MARKED"},
    {"ТНМ", "GOODS, UNMARKED"},
    {"ТМ", "GOODS, MARKED"},
};

// `first` is the code of the table's first row. The array is taken by reference so that N comes
// from the table itself and the bound follows when rows are added.
template <size_t N>
std::string_view Numbered(const Pair (&table)[N], int64_t number, int64_t first,
                          TapeLanguage language) {
    // The lower bound is tested first, so the difference is never negative. With the 33 rows of
    // kSubjects and first 1, number 33 reaches index 32, while 34 gives 33 and is refused.
    if (number < first || number - first >= static_cast<int64_t>(N)) return {};
    return table[number - first].In(language);
}

// "20" -> 20, "20/120" -> calculated 20, "none" -> none; the rates the
// revisions know.
struct Rate {
    // Views a literal of ReadRate's static tables, not the caller's text, so it outlives the rate
    // it was read from. It stays empty when `none` is set.
    std::string_view percent;
    bool calculated = false;
    bool none = false;
};
// Compares the whole spelling and does no arithmetic, so "20.0" or " 20" is not known. Returns
// whether the rate was recognised; if not, `read` is left untouched. A new rate needs its plain
// form in one table and its calculated form in the other.
bool ReadRate(std::string_view rate, Rate& read) {
    static constexpr std::string_view kPlain[] = {"0", "5", "7", "10", "18", "20", "22"};
    static constexpr std::string_view kCalculated[] = {"5/105", "7/107", "10/110", "18/118",
                                                       "20/120", "22/122"};
    // The assignment is also the result: `none` becomes true and so does the return value. "-1" is
    // a second spelling of no VAT.
    if (rate == "none" || rate == "-1") return read.none = true;
    // The comma stores the rate and then returns true; the order matters, as the value after the
    // comma is the one returned.
    for (std::string_view plain : kPlain)
        if (rate == plain) return read.percent = plain, true;
    // A calculated rate such as "20/120" keeps its fraction as the text, and the flag tells
    // VatWord to leave off the percent sign.
    for (std::string_view calculated : kCalculated)
        if (rate == calculated) return read.percent = calculated, read.calculated = true;
    return false;
}

}  // namespace

// The enum value is the index, with no check at run time; the assertion on kWords keeps the table
// as long as the enum.
std::string_view Word(TapeWord word, TapeLanguage language) {
    return kWords[static_cast<size_t>(word)].In(language);
}

std::string_view OperationWord(int64_t operation, TapeLanguage language) {
    return Numbered(kOperations, operation, 1, language);
}

// Names are compared exactly, and an empty result lets the caller tell an attribute that is not a
// payment kind from one that is.
std::string_view PaymentWord(std::string_view kind, TapeLanguage language) {
    for (const auto& [name, words] : kPayments)
        if (name == kind) return words.In(language);
    return {};
}

std::string VatWord(std::string_view rate, TapeLanguage language) {
    bool russian = language == TapeLanguage::Russian;
    Rate read;
    // An unknown rate keeps the VAT prefix but gets no percent sign, since its form is not known:
    // "13" prints as "VAT 13".
    if (!ReadRate(rate, read)) return std::string(russian ? "НДС " : "VAT ") + std::string(rate);
    if (read.none) return russian ? "БЕЗ НДС" : "NO VAT";
    // In English "20" becomes "VAT 20%", and "20/120" becomes "VAT 20/120".
    return std::string(russian ? "НДС " : "VAT ") + std::string(read.percent) +
           (read.calculated ? "" : "%");
}

// Two rates have a wording of their own and must be handled before the general form: no VAT, where
// the sum is an amount without tax, and 0%, where it is the amount sold at that rate.
std::string VatTotalWord(std::string_view rate, TapeLanguage language) {
    bool russian = language == TapeLanguage::Russian;
    Rate read;
    if (ReadRate(rate, read) && read.none) return russian ? "СУММА БЕЗ НДС" : "AMOUNT WITHOUT VAT";
    if (ReadRate(rate, read) && read.percent == "0") return russian ? "СУММА С НДС 0%" : "AMOUNT AT VAT 0%";
    // Only Russian takes a prefix: "20" gives "СУММА НДС 20%" but plain "VAT 20%" in English.
    // Unknown rates also arrive here and are shown as VatWord shows them.
    return (russian ? "СУММА " : "") + VatWord(rate, language);
}

std::string TaxSystemWord(int64_t taxVariant, TapeLanguage language) {
    // This numbering starts at 0, unlike the other tables read through Numbered, so 0 is the first
    // row and 6 is already outside.
    std::string_view name = Numbered(kTaxSystems, taxVariant, 0, language);
    // Returns before the label is added, so that an unknown code does not print "СНО: " with
    // nothing after it.
    if (name.empty()) return {};
    return std::string(Word(TapeWord::TaxSystem, language)) + ": " + std::string(name);
}

std::string_view PaymentMethodWord(int64_t method, TapeLanguage language) {
    return Numbered(kPaymentMethods, method, 1, language);
}

// The unused numbers 28 and 29 are inside the range but hit blank rows, so they come back empty
// just as 0 or 34 do. Those rows must stay, or 30 to 33 would name the wrong subjects.
std::string_view SubjectWord(int64_t subject, TapeLanguage language) {
    return Numbered(kSubjects, subject, 1, language);
}
