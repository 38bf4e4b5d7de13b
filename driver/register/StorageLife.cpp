/*
 * Carries out operations on the fiscal storage within the content of the register's state file.
 * RefuseStorageOperation only judges and throws; DoStorageOperation makes the change without
 * asking it, so the caller has to call it first and save afterwards. The two meet in the key
 * Closed of section STORAGE, which Close sets and Register removes.
 */
#include "StorageLife.h"

#include "../platform/unicode.h"
#include "../receipts/Xml.h"
#include "FixedTexts.h"
#include "OperatorExchange.h"
#include "RegisterSettings.h"
#include "Rules.h"

namespace {

constexpr std::string_view kClosedKey = "Closed";

std::string_view Storage() { return SectionName(SettingSection::Storage); }

// Writes the detail under its section's key, if it names one.
void WriteDetail(IniFile& file, const XmlAttribute& detail) {
    const SettingKey* key = FindSetting(SettingSection::Register, detail.name);
    SettingSection section = SettingSection::Register;
    // The one storage key that details may set; other names that section REGISTER does not know
    // are passed over.
    if (!key && detail.name == "FNValidityDate") {
        key = FindSetting(SettingSection::Storage, detail.name);
        section = SettingSection::Storage;
    }
    if (!key) return;
    std::optional<std::string> refusal = SettingRefusal(*key, detail.value);
    if (!refusal && WriteSetting(file, section, *key, detail.value)) return;
    // Without a refusal the value fitted but could not be written, hence the second text. Details
    // written before this one stay in memory, so the content should not be saved after the throw.
    throw RuleRefused(error_code::kUnreadableDocument,
                      std::u16string(refusal_text::kUnreadableDocument) + u"ParametersFiscal: " +
                          Utf8ToUtf16(refusal.value_or(detail.name + " cannot be kept")));
}

void WriteDetails(IniFile& file, const XmlElement& element) {
    // An element's own attributes go first, so a nested Parameters element overrides a detail of
    // the same name.
    for (const XmlAttribute& detail : element.attributes) WriteDetail(file, detail);
    for (const XmlElement& child : element.children)
        if (child.name == "Parameters") WriteDetails(file, child);
}

}  // namespace

bool StorageClosed(const IniFile& file) {
    std::optional<std::u16string> closed = file.Read(Storage(), kClosedKey);
    return closed && *closed == u"true";
}

void RefuseStorageOperation(const IniFile& file, StorageOperation operation, int64_t now) {
    // Let through even when the storage is closed, since registering is what removes the mark.
    if (operation == StorageOperation::Register) return;
    if (operation == StorageOperation::ChangeDetails) return RefuseByStorage(file, StorageUse::Document, now);
    if (StorageClosed(file))
        throw RuleRefused(error_code::kStorageClosed, std::u16string(refusal_text::kStorageClosed));
}

void DoStorageOperation(IniFile& file, StorageOperation operation, const XmlElement& details,
                        std::string_view now) {
    if (operation == StorageOperation::Close) {
        file.Write(Storage(), kClosedKey, std::string_view("true"));
        return;
    }
    if (operation == StorageOperation::Register) {
        file.Remove(Storage(), kClosedKey);
        // Cleared before WriteDetails runs, so that an FNValidityDate among the new details is
        // kept.
        for (std::string_view key : {"FNValidityDate", "FNError", "FNOverflow", "FNFail"})
            file.Remove(Storage(), key);
        RenewFirstUse(file, now);
    }
    WriteDetails(file, details);
}
