/*
 * Builds the XML answers of the 3.x and 4.x classes as UTF-8 strings by plain concatenation. Each
 * builder starts from the XML declaration, writes its tags by hand and adds the attributes through
 * Attribute. Values come from the RegisterStatus that the caller has read, or from its file
 * through Setting. The status is taken by const reference and nothing is kept between calls, so a
 * document shows the register as it was when the caller took the status.
 */
#include "RevisionDocuments.h"

#include <algorithm>
#include <cstdlib>

#include "FixedTexts.h"
#include "MarkupText.h"
#include "RegisterSettings.h"

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Only the value is escaped; the name is written as given, so it must already be a valid attribute
// name. The leading space lets calls follow one another directly after an open tag.
void Attribute(std::string& xml, std::string_view name, std::string_view value) {
    xml += ' ';
    xml += name;
    xml += "=\"";
    xml += MarkupEscaped(value);
    xml += '"';
}

void Attribute(std::string& xml, std::string_view name, int64_t value) {
    Attribute(xml, name, std::to_string(value));
}

// Kopecks as roubles, "-12.30".
std::string Money(int64_t kopecks) {
    std::string sign = kopecks < 0 ? "-" : "";
    // Negating as unsigned keeps the lowest int64_t defined, where -kopecks would overflow. For
    // -1230 the magnitude is 1230: 12 roubles and 30 kopecks.
    uint64_t whole = kopecks < 0 ? 0 - static_cast<uint64_t>(kopecks) : static_cast<uint64_t>(kopecks);
    std::string cents = std::to_string(whole % 100);
    // The remainder is padded to two digits, so 1205 gives 12.05. The sign comes from the kopecks,
    // not the roubles, so -5 still gives -0.05.
    return sign + std::to_string(whole / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

// FindSetting's result is dereferenced at once, so the name must be a key that the section has.
std::string Setting(const RegisterStatus& status, SettingSection section, std::string_view name) {
    return SettingValue(status.file, section, *FindSetting(section, name), status.number,
                        status.firstUse);
}

// TMyClass4's keys that the 3.x document lacks.
bool FourOnly(std::string_view name) {
    return name == "IsVendingMachine" || name == "IsCateringServices" || name == "IsWholesaleTrade";
}

// The shift's common attributes of OutputParameters and DocumentOutputParameters.
void ShiftAttributes(std::string& xml, const RegisterStatus& status) {
    Attribute(xml, "ShiftNumber", status.shift);
    Attribute(xml, "CheckNumber", status.document);
    Attribute(xml, "ShiftClosingCheckNumber", ShiftReceipts(status.totals));
}

}  // namespace

std::string DriverDescriptionXml(int32_t revision) {
    std::string xml(kDeclaration);
    xml += "<DriverDescription";
    Attribute(xml, "Name", "Драйвер Vestrel");
    Attribute(xml, "Description", "Драйвер Vestrel версии " VESTREL_VERSION);
    Attribute(xml, "EquipmentType", "ККТ");
    Attribute(xml, "DriverVersion", VESTREL_VERSION);
    Attribute(xml, "IntegrationComponentVersion", VESTREL_VERSION);
    Attribute(xml, "IntegrationComponent", "true");
    Attribute(xml, "MainDriverInstalled", "true");
    Attribute(xml, "DownloadURL", "");
    Attribute(xml, "LogIsEnabled", "false");
    Attribute(xml, "LogPath", "");
    Attribute(xml, "IsEmulator", "true");
    // TMyClass3 passes 3004 and TMyClass4 passes 4005, so only the latter's description has these
    // two.
    if (revision >= 4000) {
        Attribute(xml, "LocalizationSupported", "true");
        Attribute(xml, "AutoSetup", "true");
    }
    return xml + "/>";
}

std::string TableParametersKktXml(const RegisterStatus& status, int32_t revision) {
    std::string xml(kDeclaration);
    xml += "<TableParametersKKT";
    // The attributes follow the order of the section's key table, and a key added there appears
    // here without further change unless FourOnly holds it back.
    for (const SettingKey& key : SettingKeys(SettingSection::Register)) {
        if (FourOnly(key.name) && revision < 4000) continue;
        Attribute(xml, key.name, Setting(status, SettingSection::Register, key.name));
        // These three are fixed values, not settings, and hang on FirmwareVersion for their place:
        // without that key in the table they would drop out of the document.
        if (key.name == "FirmwareVersion") {
            Attribute(xml, "Fiscal", "true");
            Attribute(xml, "FFDVersionFN", "1.2");
            Attribute(xml, "FFDVersionKKT", "1.2");
        }
        // The same kind of anchor, but with values of the status instead of fixed ones.
        if (key.name == "FNSerialNumber") {
            Attribute(xml, "DocumentNumber", status.document);
            Attribute(xml, "DateTime", status.now);
        }
    }
    return xml + "/>";
}

std::string OutputParametersXml(const RegisterStatus& status, std::string_view fiscalSign) {
    auto storage = [&](std::string_view name) {
        return Setting(status, SettingSection::Storage, name);
    };
    // An empty or non-numeric setting gives 0 here, which reads as no backlog.
    int64_t backlog = std::strtoll(storage("BacklogDocumentsCounter").c_str(), nullptr, 10);
    // The backlog is counted back from the last document: with document 120 and a backlog of 5 the
    // first is 120 - 5 + 1 = 116. A backlog larger than the document number is held at 1, and no
    // backlog gives 0.
    int64_t firstBacklog = backlog > 0 ? std::max<int64_t>(1, status.document - backlog + 1) : 0;
    std::string firstTime = storage("BacklogDocumentFirstDateTime");
    // A backlog without a stored time takes the status's own time, so the attribute is not left
    // empty beside a positive counter.
    if (backlog > 0 && firstTime.empty()) firstTime = status.now;

    std::string xml(kDeclaration);
    xml += "<OutputParameters><Parameters";
    ShiftAttributes(xml, status);
    Attribute(xml, "DateTime", status.now);
    Attribute(xml, "ShiftState", status.shiftState);
    Attribute(xml, "CashBalance", Money(status.totals.cash));
    Attribute(xml, "DocumentsCounter", status.document);
    Attribute(xml, "BacklogDocumentsCounter", backlog);
    Attribute(xml, "BacklogDocumentFirstNumber", firstBacklog);
    Attribute(xml, "BacklogDocumentFirstDateTime", firstTime);
    for (std::string_view name : {"FNError", "FNOverflow", "FNFail", "FNValidityDate"})
        Attribute(xml, name, storage(name));
    if (!fiscalSign.empty()) Attribute(xml, "FiscalSign", fiscalSign);
    xml += "/>";
    for (size_t i = 0; i < status.totals.byOperation.size(); ++i) {
        const OperationTotals& op = status.totals.byOperation[i];
        // Elements count from 1 and the array from 0, so byOperation[0] becomes
        // CountersOperationType1.
        std::string element = "CountersOperationType" + std::to_string(i + 1);
        xml += "<" + element + "><Parameters";
        Attribute(xml, "CheckCount", op.checks);
        Attribute(xml, "TotalChecksAmount", Money(op.checksAmount));
        Attribute(xml, "CorrectionCheckCount", op.corrections);
        Attribute(xml, "TotalCorrectionChecksAmount", Money(op.correctionsAmount));
        xml += "/></" + element + ">";
    }
    return xml + "</OutputParameters>";
}

std::string DocumentOutputParametersXml(const RegisterStatus& status, std::string_view fiscalSign) {
    std::string xml(kDeclaration);
    xml += "<DocumentOutputParameters><Parameters";
    ShiftAttributes(xml, status);
    // Unlike OutputParametersXml, this writes the sign even when it is empty.
    Attribute(xml, "FiscalSign", fiscalSign);
    Attribute(xml, "AddressSiteInspections", Setting(status, SettingSection::Register, "FNSURL"));
    Attribute(xml, "PrintError", "false");
    Attribute(xml, "DateTime", status.now);
    return xml + "/></DocumentOutputParameters>";
}

std::string ConnectionSettingsXml(int32_t number) {
    std::string xml(kDeclaration);
    xml += "<Settings><Parameter";
    // NumberIn in the faces reads this same pair back: an element whose Name is NPP, with the
    // number in Value.
    Attribute(xml, "Name", "NPP");
    Attribute(xml, "Value", number);
    return xml + "/></Settings>";
}

std::string LocalizationPatternXml() {
    return std::string(kDeclaration) + "<Localization><Language Code=\"ru\"/></Localization>";
}
