/*
 * Turns attribute values and numeric codes of a document into the words the tape prints, through
 * constant tables searched in order or indexed by code. LabelledDetail is the main path: it
 * matches an element and attribute against kLabelled, then hands the value to InWords, which picks
 * a conversion by the row's Format. Dates go through SlipDate into SlipTime, and agent codes
 * through CodeOf into AgentWord. Text in an unexpected shape is mostly passed on as written, while
 * an unknown code gives an empty result that the caller must handle. Nothing here keeps state
 * between calls.
 */
#include "TapeDetails.h"

#include "Decimal.h"
#include "Receipt.h"

namespace {

struct Unit {
    int64_t code;
    WordPair words;
};
// Searched by value, not indexed, since the codes have gaps (0, then 10, 11, 12, 20). A new unit
// can therefore go anywhere, but its code must not repeat, as the first match wins. Code 255 has a
// row with empty words, which keeps it distinct from a code that is missing.
constexpr Unit kUnits[] = {
    {0, {"шт.", "pcs"}},         {10, {"г", "g"}},           {11, {"кг", "kg"}},
    {12, {"т", "t"}},            {20, {"см", "cm"}},         {21, {"дм", "dm"}},
    {22, {"м", "m"}},            {30, {"кв. см", "sq cm"}},  {31, {"кв. дм", "sq dm"}},
    {32, {"кв. м", "sq m"}},     {40, {"мл", "ml"}},         {41, {"л", "l"}},
    {42, {"куб. м", "cu m"}},    {50, {"кВт∙ч", "kWh"}},     {51, {"Гкал", "Gcal"}},
    {70, {"сутки", "days"}},     {71, {"час", "h"}},         {72, {"мин", "min"}},
    {73, {"с", "s"}},            {80, {"Кбайт", "KB"}},      {81, {"Мбайт", "MB"}},
    {82, {"Гбайт", "GB"}},       {83, {"Тбайт", "TB"}},      {255, {"", ""}},
};

// 0 to 6, as the revisions number the agent's role.
constexpr WordPair kAgents[] = {
    {"БАНК. ПЛ. АГЕНТ", "BANK PAYMENT AGENT"}, {"БАНК. ПЛ. СУБАГЕНТ", "BANK PAYMENT SUBAGENT"},
    {"ПЛ. АГЕНТ", "PAYMENT AGENT"},            {"ПЛ. СУБАГЕНТ", "PAYMENT SUBAGENT"},
    {"ПОВЕРЕННЫЙ", "ATTORNEY"},                {"КОМИССИОНЕР", "COMMISSION AGENT"},
    {"АГЕНТ", "AGENT"},
};

// Chooses the conversion in InWords. A new value needs a case there, or the attribute falls
// through to being printed as written.
enum class Format { Text, Date, Money, MarkingCode, Agent };

// Each revision's name of a detail, under the element that holds it (any
// when empty), and the label a register prints it under.
struct Labelled {
    // An empty element is a wildcard, while the attribute name must match exactly. Both view
    // string literals, so they stay valid for the whole run.
    std::string_view element, attribute;
    WordPair label;
    Format format = Format::Text;
};
// The pairs named from here on are each used by several rows of kLabelled, so that different
// attribute names for one detail print the same label.
constexpr WordPair kAgentOperation = {"ОПЕРАЦИЯ АГЕНТА", "AGENT'S OPERATION"};
constexpr WordPair kAgentPhone = {"ТЕЛ. ПЛ. АГЕНТА", "PAYMENT AGENT'S PHONE"};
constexpr WordPair kProcessorPhone = {"ТЕЛ. ОП. ПО ПРИЕМУ ПЛАТЕЖЕЙ", "PAYMENT PROCESSOR'S PHONE"};
constexpr WordPair kTransferPhone = {"ТЕЛ. ОП. ПЕРЕВОДА", "TRANSFER OPERATOR'S PHONE"};
constexpr WordPair kTransferName = {"ОП. ПЕРЕВОДА", "TRANSFER OPERATOR"};
constexpr WordPair kTransferAddress = {"АДР. ОП. ПЕРЕВОДА", "TRANSFER OPERATOR'S ADDRESS"};
constexpr WordPair kTransferInn = {"ИНН ОП. ПЕРЕВОДА", "TRANSFER OPERATOR'S TAXPAYER ID"};
constexpr WordPair kVendorPhone = {"ТЕЛ. ПОСТАВЩИКА", "SUPPLIER'S PHONE"};
constexpr WordPair kVendorName = {"ПОСТАВЩИК", "SUPPLIER"};
constexpr WordPair kVendorInn = {"ИНН ПОСТАВЩИКА", "SUPPLIER'S TAXPAYER ID"};
constexpr WordPair kAgent = {"ПРИЗНАК АГЕНТА", "AGENT"};
// The first row that fits wins, so a row with an empty element placed above one for the same
// attribute in a particular element would hide it. Names such as "Address" or "DateTime" are tied
// to an element because they are too general to be labelled wherever they occur.
constexpr Labelled kLabelled[] = {
    {"", "SenderEmail", {"ЭЛ. АДР. ОТПРАВИТЕЛЯ", "SENDER'S E-MAIL"}},
    {"", "MarkingCode", {"КМ", "MARKING CODE"}, Format::MarkingCode},
    {"", "CountryOfOrigin", {"СТРАНА ПРОИСХОЖДЕНИЯ", "COUNTRY OF ORIGIN"}},
    {"", "CustomsDeclaration", {"НОМЕР ТД", "CUSTOMS DECLARATION"}},
    {"", "ExciseAmount", {"АКЦИЗ", "EXCISE"}, Format::Money},
    {"", "AdditionalAttribute", {"ДОП. РЕКВИЗИТ", "ADDITIONAL DETAIL"}},
    {"", "CalculationAgent", kAgent, Format::Agent},
    {"", "SignCalculationAgent", kAgent, Format::Agent},
    {"", "AgentOperation", kAgentOperation},
    {"", "PayingAgentOperation", kAgentOperation},
    {"", "AgentPhone", kAgentPhone},
    {"", "PayingAgentPhone", kAgentPhone},
    {"", "PaymentAgentPhone", kAgentPhone},
    {"", "PaymentProcessorPhone", kProcessorPhone},
    {"", "ReceivePaymentsOperatorPhone", kProcessorPhone},
    {"", "AcquirerOperatorPhone", kTransferPhone},
    {"", "MoneyTransferOperatorPhone", kTransferPhone},
    {"", "AcquirerOperatorName", kTransferName},
    {"", "MoneyTransferOperatorName", kTransferName},
    {"", "AcquirerOperatorAddress", kTransferAddress},
    {"", "MoneyTransferOperatorAddress", kTransferAddress},
    {"", "AcquirerOperatorINN", kTransferInn},
    {"", "MoneyTransferOperatorVATIN", kTransferInn},
    {"", "VendorPhone", kVendorPhone},
    {"", "PurveyorPhone", kVendorPhone},
    {"", "VendorName", kVendorName},
    {"", "PurveyorName", kVendorName},
    {"", "VendorINN", kVendorInn},
    {"", "PurveyorVATIN", kVendorInn},
    {"CustomerDetail", "DateOfBirth", {"ДАТА РОЖДЕНИЯ ПОКУПАТЕЛЯ", "BUYER'S DATE OF BIRTH"}, Format::Date},
    {"CustomerDetail", "Citizenship", {"ГРАЖДАНСТВО ПОКУПАТЕЛЯ", "BUYER'S CITIZENSHIP"}},
    {"CustomerDetail", "DocumentTypeCode", {"КОД ВИДА ДОК. ПОКУПАТЕЛЯ", "BUYER'S DOCUMENT TYPE"}},
    {"CustomerDetail", "DocumentData", {"ДАННЫЕ ДОК. ПОКУПАТЕЛЯ", "BUYER'S DOCUMENT"}},
    {"CustomerDetail", "Address", {"АДРЕС ПОКУПАТЕЛЯ", "BUYER'S ADDRESS"}},
    {"IndustryAttribute", "IdentifierFOIV", {"ОТРАСЛ. РЕКВИЗИТ ФОИВ", "INDUSTRY DETAIL, AUTHORITY"}},
    {"IndustryAttribute", "DocumentDate", {"ДАТА ДОК. ОСНОВАНИЯ", "BASIS DOCUMENT DATE"}, Format::Date},
    {"IndustryAttribute", "DocumentNumber", {"НОМЕР ДОК. ОСНОВАНИЯ", "BASIS DOCUMENT NUMBER"}},
    {"IndustryAttribute", "AttributeValue", {"ЗНАЧЕНИЕ ОТРАСЛ. РЕКВИЗИТА", "INDUSTRY DETAIL VALUE"}},
    {"OperationalAttribute", "OperationID", {"ИДЕНТ. ОПЕРАЦИИ", "OPERATION ID"}},
    {"OperationalAttribute", "OperationData", {"ДАННЫЕ ОПЕРАЦИИ", "OPERATION DATA"}},
    {"OperationalAttribute", "DateTime", {"ДАТА, ВРЕМЯ ОПЕРАЦИИ", "OPERATION TIME"}, Format::Date},
};

// Empty text is not a number here, so callers need no check of their own. A sign, space or decimal
// point also fails.
bool Digits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

// A whole number as a code; none for anything else.
std::optional<int64_t> CodeOf(std::string_view text) {
    // The length limit keeps the number far inside int64_t. Leading zeros count towards it:
    // "000011" is read as 11, but "0000011" has seven digits and gives none.
    if (!Digits(text) || text.size() > 6) return std::nullopt;
    return ParseScaled(text, 0);
}

// Gives none only for an agent code without a word; the other formats always yield some text,
// falling back to the value as written where they cannot convert it.
std::optional<std::string> InWords(const std::string& value, Format format, TapeLanguage language) {
    switch (format) {
        case Format::Text: return value;
        case Format::Date: return SlipDate(value, language);
        case Format::Money: {
            // An amount that does not parse is printed as it stands, so that it still appears on
            // the slip.
            std::optional<int64_t> kopecks = ParseScaled(value, kMoneyScale);
            return kopecks ? FormatMoney(*kopecks) : value;
        }
        case Format::MarkingCode: return ShownMarkingCode(value);
        case Format::Agent: {
            std::optional<int64_t> code = CodeOf(value);
            // Text that is no code and a code outside the table both end as an empty word. "6"
            // gives "AGENT" in English, while "7" and "x" lead to none.
            std::string_view word = code ? AgentWord(*code, language) : "";
            if (word.empty()) return std::nullopt;  // stays as written
            return std::string(word);
        }
    }
    return value;
}

}  // namespace

// A caller must test the optional itself, not whether the word is empty: 255 yields a present but
// empty word, which means the quantity stands without a unit.
std::optional<std::string_view> UnitWord(int64_t code, TapeLanguage language) {
    for (const Unit& unit : kUnits)
        if (unit.code == code) return unit.words.In(language);
    return std::nullopt;
}

std::string SlipTime(std::string_view time, TapeLanguage language) {
    // The length is tested first because the positions after it are read directly. This checks the
    // shape of the first ten characters, four, two and two digits parted by hyphens, and not
    // whether the month or day exists.
    bool dated = time.size() >= 10 && time[4] == '-' && time[7] == '-' &&
                 Digits(time.substr(0, 4)) && Digits(time.substr(5, 2)) && Digits(time.substr(8, 2));
    // Past the date there must be a 'T' and at least hh:mm, sixteen characters in all.
    // "2026-12-21T09" is too short for that and comes back whole rather than cut.
    if (!dated || (time.size() > 10 && (time.size() < 16 || time[10] != 'T'))) return std::string(time);
    std::string day = language == TapeLanguage::English
                          ? std::string(time.substr(0, 10))
                          : std::string(time.substr(8, 2)) + "." + std::string(time.substr(5, 2)) +
                                "." + std::string(time.substr(0, 4));
    if (time.size() == 10) return day;
    // Five characters from position 11 are the hours and minutes; seconds and whatever follows
    // them are dropped.
    return day + " " + std::string(time.substr(11, 5));
}

std::string SlipDate(std::string_view date, TapeLanguage language) {
    // Nineteen characters are the ten of the date and nine of the midnight suffix. Only that exact
    // form is shortened, so "2026-12-10T00:00:00" becomes the date alone, while
    // "2026-12-10T00:00:01" still prints 00:00.
    if (date.size() == 19 && date.substr(10) == "T00:00:00") date = date.substr(0, 10);
    return SlipTime(date, language);
}

std::string_view AgentWord(int64_t code, TapeLanguage language) {
    // The code is the index into kAgents, so both bounds are checked before it is used. The size
    // is cast to a signed type to keep the comparison with int64_t signed.
    if (code < 0 || code >= static_cast<int64_t>(std::size(kAgents))) return {};
    return kAgents[code].In(language);
}

// None tells the caller that no label applies, either because no row fits or because the agent
// code has no word.
std::optional<DetailLine> LabelledDetail(std::string_view element, const XmlAttribute& attribute,
                                         TapeLanguage language) {
    for (const Labelled& known : kLabelled) {
        if (known.attribute != attribute.name) continue;
        if (!known.element.empty() && known.element != element) continue;
        // Must come before InWords: an empty agent code would otherwise give none and look like an
        // attribute without a label. Here the label is returned with an empty value instead.
        if (attribute.value.empty()) return DetailLine{known.label.In(language), ""};
        std::optional<std::string> value = InWords(attribute.value, known.format, language);
        if (!value) return std::nullopt;
        // The label views a literal of the table and needs no copy, whereas the value is owned by
        // the result.
        return DetailLine{known.label.In(language), std::move(*value)};
    }
    return std::nullopt;
}
