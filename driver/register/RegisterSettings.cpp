/*
 * Answers what a register's settings are: the value written in its IniFile, or else a default
 * worked out from the register's number or its first use. The tables of keys drive this:
 * FindSetting gives the entry, SettingValue reads by it and SettingRefusal judges new text by its
 * kind. WriteSetting judges nothing, so SettingRefusal is to be asked before it. Defaults are
 * worked out anew at each reading and not written back; the first use is written once, by
 * KeepFirstUse.
 */
#include "RegisterSettings.h"

#include <array>

#include "../platform/unicode.h"
#include "FixedTexts.h"
#include "JsonText.h"
#include "LocalTime.h"

namespace {

using enum SettingKind;

// In the order of TableParametersKKT, which adds what the register counts.
constexpr SettingKey kRegisterKeys[] = {
    {"KKTNumber", Number},          {"KKTSerialNumber", Number},   {"FirmwareVersion", Text},
    {"FNSerialNumber", Number},     {"CompanyName", Text},         {"INN", Number},
    {"SaleAddress", Text},          {"SaleLocation", Text},        {"TaxationSystems", Text},
    {"IsOffline", Boolean},         {"IsEncrypted", Boolean},      {"IsService", Boolean},
    {"IsExcisable", Boolean},       {"IsGambling", Boolean},       {"IsLottery", Boolean},
    {"AgentTypes", Text},           {"BSOSing", Boolean},          {"IsOnlineOnly", Boolean},
    {"IsAutomaticPrinter", Boolean}, {"IsAutomatic", Boolean},     {"AutomaticNumber", Text},
    {"OFDCompany", Text},           {"OFDCompanyINN", Number},     {"SenderEmail", Text},
    {"FNSURL", Text},               {"IsOnline", Boolean},         {"IsMarking", Boolean},
    {"IsPawnshop", Boolean},        {"IsAssurance", Boolean},      {"IsVendingMachine", Boolean},
    {"IsCateringServices", Boolean}, {"IsWholesaleTrade", Boolean},
};

// BacklogDocumentFirstNumber has no entry, so FindSetting does not know it; the operator exchange
// reads and writes that key directly.
constexpr SettingKey kStorageKeys[] = {
    {"BacklogDocumentsCounter", Number}, {"BacklogDocumentFirstDateTime", Time},
    {"FNValidityDate", Time},            {"FNError", Boolean},
    {"FNOverflow", Boolean},             {"FNFail", Boolean},
};

// The keys a record's identity carries.
constexpr std::string_view kIdentityKeys[] = {
    "CompanyName", "INN",     "SaleAddress",     "SaleLocation",   "TaxationSystems",
    "KKTNumber",   "KKTSerialNumber", "FNSerialNumber", "FNSURL",
};

constexpr std::string_view kFirstUseKey = "FirstUse";
constexpr std::string_view kMainSection = "MAIN";

// The register's number, within `digits` digits, zero-padded.
std::string Padded(uint64_t value, size_t digits) {
    std::string text = std::to_string(value);
    // Ten to the power of `digits`: the remainder by it drops the higher digits. In six digits 42
    // becomes 000042 and 1234567 becomes 234567, so numbers a million apart share their text.
    uint64_t bound = 1;
    for (size_t i = 0; i < digits; ++i) bound *= 10;
    text = std::to_string(value % bound);
    return std::string(digits - text.size(), '0') + text;
}

// Goes through uint32_t so that a number below zero brings no minus sign into the digits: -1
// becomes 4294967295.
uint64_t Unsigned(int32_t number) { return static_cast<uint32_t>(number); }

// A legal person's INN: nine digits and the check digit the tax service computes.
std::string WithInnCheckDigit(const std::string& nine) {
    static constexpr int kWeights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    int sum = 0;
    // Needs nine decimal digits, as each character is taken as its distance from '0'.
    for (size_t i = 0; i < 9; ++i) sum += kWeights[i] * (nine[i] - '0');
    // The second remainder turns a 10 into 0. For 770400000 the sum is 14 + 28 + 12 = 54, 54 % 11
    // is 10, and the check digit is 0.
    return nine + static_cast<char>('0' + sum % 11 % 10);
}

std::string CompanyInn(int32_t number) { return WithInnCheckDigit("770" + Padded(Unsigned(number), 6)); }
std::string SerialNumber(int32_t number) { return "0010" + Padded(Unsigned(number), 8); }

// The registration number: ten digits of its own and six of CRC-16/CCITT over
// them, the owner's INN and the serial number, as the tax service gives it.
std::string RegistrationNumber(int32_t number) {
    std::string own = Padded(Unsigned(number), 10);
    std::string inn = CompanyInn(number);
    std::string serial = SerialNumber(number);
    // The INN is padded to 12 places and the serial number to 20, so with the ten digits ahead the
    // checksum runs over 42 characters.
    std::string text = own + std::string(12 - inn.size(), '0') + inn +
                       std::string(20 - serial.size(), '0') + serial;
    uint16_t crc = 0xFFFF;
    for (char c : text) {
        // Each character enters at the high byte, and its bits leave from the top; a set top bit
        // folds the polynomial 0x1021 in.
        crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    // The checksum is at most 65535, so its six digits begin with a zero and the whole number has
    // 16.
    return own + Padded(crc, 6);
}

// Thirteen months on from a time.
std::string ThirteenMonthsOn(std::string_view time) {
    // Text that is no time comes back unchanged; past this line the fixed positions of year, month
    // and day can be relied on.
    if (!LocalTimeSeconds(time)) return std::string(time);
    int year = std::stoi(std::string(time.substr(0, 4)));
    int month = std::stoi(std::string(time.substr(5, 2))) + 13;
    // Counts months from zero for the carry. From December, 12 + 13 = 25 gives two years on and
    // month 1.
    year += (month - 1) / 12;
    month = (month - 1) % 12 + 1;
    std::string text(time);
    std::string y = std::to_string(year), m = std::to_string(month);
    text.replace(0, 4, std::string(4 - y.size(), '0') + y);
    text.replace(5, 2, std::string(2 - m.size(), '0') + m);
    // The 29th to 31st of a shorter month fall back to its last day.
    while (!LocalTimeSeconds(text) && text[8] > '0') {
        // 31 January leads to 31 February, which steps down to the 29th or 28th. The loop ends at
        // the 9th at the latest, whatever the rest of the text is.
        int day = std::stoi(text.substr(8, 2)) - 1;
        text.replace(8, 2, (day < 10 ? "0" : "") + std::to_string(day));
    }
    return text;
}

std::string RegisterDefault(std::string_view key, int32_t number) {
    if (key == "KKTNumber") return RegistrationNumber(number);
    if (key == "KKTSerialNumber") return SerialNumber(number);
    if (key == "FNSerialNumber") return "99990789" + Padded(Unsigned(number), 8);
    if (key == "FirmwareVersion") return VESTREL_VERSION;
    if (key == "CompanyName") return "ООО «Вестрел»";
    if (key == "INN") return CompanyInn(number);
    if (key == "SaleAddress") return "г. Москва, ул. Тверская, д. 1";
    if (key == "SaleLocation") return "Торговый зал";
    if (key == "TaxationSystems") return "0";
    if (key == "OFDCompany") return "ОФД для ВСЕХ";
    if (key == "OFDCompanyINN") return WithInnCheckDigit("770400000");
    if (key == "FNSURL") return VESTREL_TAX_SERVICE_SITE;
    if (key == "IsOnline" || key == "IsMarking") return "true";
    if (key == "AgentTypes" || key == "AutomaticNumber" || key == "SenderEmail") return "";
    // Meant for the Boolean keys; a new key of another kind needs a line of its own above, or its
    // default would be one SettingRefusal may not accept.
    return "false";
}

std::string StorageDefault(std::string_view key, std::string_view firstUse) {
    if (key == "BacklogDocumentsCounter") return "0";
    if (key == "BacklogDocumentFirstDateTime") return "";
    // The validity follows the first use, so it stays put once that is kept.
    if (key == "FNValidityDate") return ThirteenMonthsOn(firstUse);
    return "false";
}

}  // namespace

std::span<const SettingKey> SettingKeys(SettingSection section) {
    if (section == SettingSection::Register) return kRegisterKeys;
    return kStorageKeys;
}

std::string_view SectionName(SettingSection section) {
    return section == SettingSection::Register ? "REGISTER" : "STORAGE";
}

// The name must match exactly, case included. The pointer leads into a constant table and stays
// good; null means the section has no such key, and callers that dereference at once pass names
// the tables hold.
const SettingKey* FindSetting(SettingSection section, std::string_view name) {
    for (const SettingKey& key : SettingKeys(section))
        if (key.name == name) return &key;
    return nullptr;
}

std::string SettingValue(const IniFile& file, SettingSection section, const SettingKey& key,
                         int32_t number, std::string_view firstUse) {
    // Whatever the file holds wins over the default, even where it is not of the key's kind:
    // nothing is judged on reading.
    if (std::optional<std::u16string> set = file.Read(SectionName(section), key.name))
        return Utf16ToUtf8(*set);
    return section == SettingSection::Register ? RegisterDefault(key.name, number)
                                               : StorageDefault(key.name, firstUse);
}

std::optional<std::string> SettingRefusal(const SettingKey& key, std::string_view utf8) {
    // No value means the text is accepted; otherwise it is the message to show.
    switch (key.kind) {
        case Number:
            // Judged as text, never converted, so leading zeros are kept and 20 digits pass though
            // they may not fit an int64_t.
            if (utf8.empty() || utf8.size() > 20 ||
                utf8.find_first_not_of("0123456789") != std::string_view::npos)
                return std::string(key.name) + " takes a number of digits, not \"" +
                       std::string(utf8) + "\"";
            break;
        case Boolean:
            if (utf8 != "true" && utf8 != "false")
                return std::string(key.name) + " takes true or false, not \"" + std::string(utf8) +
                       "\"";
            break;
        case Time:
            // An empty time is none: nothing pending.
            if (!utf8.empty() && !LocalTimeSeconds(utf8))
                return std::string(key.name) + " takes a time YYYY-MM-DDTHH:MM:SS, not \"" +
                       std::string(utf8) + "\"";
            break;
        case Text:
            // A control character has no place in an XML attribute.
            for (char c : utf8)
                if (static_cast<unsigned char>(c) < 0x20)
                    return std::string(key.name) + " takes one line of text, without control characters";
            break;
    }
    return std::nullopt;
}

bool WriteSetting(IniFile& file, SettingSection section, const SettingKey& key,
                  std::string_view utf8) {
    return file.Write(SectionName(section), key.name, Utf8ToUtf16(utf8));
}

bool KeepFirstUse(IniFile& file, std::string_view now) {
    // The first time written stays for good; the result tells the caller whether there is
    // something new to save.
    if (file.Read(kMainSection, kFirstUseKey)) return false;
    file.Write(kMainSection, kFirstUseKey, now);
    return true;
}

std::string FirstUse(const IniFile& file, std::string_view now) {
    std::optional<std::u16string> kept = file.Read(kMainSection, kFirstUseKey);
    // The fallback is not written, so asking does not start the storage's validity.
    return kept ? Utf16ToUtf8(*kept) : std::string(now);
}

std::string IdentityJson(const IniFile& file, int32_t number) {
    std::string json = "{";
    for (std::string_view name : kIdentityKeys) {
        // A length of 1 is the opening brace alone, so the comma is skipped before the first
        // member.
        if (json.size() > 1) json += ',';
        // The first use is passed empty because the defaults of the register's section do not
        // depend on it.
        json += JsonQuoted(name) + ':' +
                JsonQuoted(SettingValue(file, SettingSection::Register,
                                        *FindSetting(SettingSection::Register, name), number, ""));
    }
    return json + "}";
}
