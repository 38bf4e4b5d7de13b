#include "OperatorExchange.h"

#include <charconv>

#include "../platform/unicode.h"
#include "FixedTexts.h"
#include "JsonText.h"
#include "LocalTime.h"
#include "Rules.h"

namespace {

constexpr std::string_view kOnlineKey = "Online";
constexpr std::string_view kClosedKey = "Closed";
constexpr std::string_view kCountKey = "BacklogDocumentsCounter";
constexpr std::string_view kFirstNumberKey = "BacklogDocumentFirstNumber";
constexpr std::string_view kFirstTimeKey = "BacklogDocumentFirstDateTime";

constexpr int64_t kDay = 24 * 60 * 60;
// The shift reports warn from this age of the first unsent document on.
constexpr int64_t kLateAge = 2 * kDay;
constexpr int64_t kBlockedAge = 30 * kDay;

std::string Text(const IniFile& file, std::string_view section, std::string_view key) {
    std::optional<std::u16string> kept = file.Read(section, key);
    return kept ? Utf16ToUtf8(*kept) : std::string();
}

bool True(const IniFile& file, std::string_view section, std::string_view key) {
    return Text(file, section, key) == "true";
}

int64_t Number(const IniFile& file, std::string_view section, std::string_view key) {
    std::string text = Text(file, section, key);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

// How long the first unsent document has waited at `now`; nothing without one.
std::optional<int64_t> BacklogAge(const IniFile& file, int64_t now) {
    Backlog backlog = ReadBacklog(file);
    std::optional<int64_t> since = LocalTimeSeconds(backlog.firstTime);
    if (backlog.count == 0 || !since) return std::nullopt;
    return now - *since;
}

// With the operator offline a document joins the backlog; true when it did.
bool JoinBacklog(IniFile& file, int32_t document, std::string_view time) {
    if (OperatorOnline(file) || True(file, kRegisterSection, "IsOffline")) return false;
    int64_t count = Number(file, kStorageSection, kCountKey);
    if (count == 0) {
        file.Write(kStorageSection, kFirstNumberKey, std::string_view(std::to_string(document)));
        file.Write(kStorageSection, kFirstTimeKey, time);
    }
    file.Write(kStorageSection, kCountKey, std::string_view(std::to_string(count + 1)));
    return true;
}

}  // namespace

bool OperatorOnline(const IniFile& file) { return Text(file, kOperatorSection, kOnlineKey) != "false"; }

void SetOperatorOnline(IniFile& file, bool online) {
    if (online) file.Remove(kOperatorSection, kOnlineKey);
    else file.Write(kOperatorSection, kOnlineKey, std::string_view("false"));
}

Backlog ReadBacklog(const IniFile& file) {
    Backlog backlog;
    backlog.count = Number(file, kStorageSection, kCountKey);
    if (backlog.count == 0) return backlog;
    backlog.firstNumber = Number(file, kStorageSection, kFirstNumberKey);
    backlog.firstTime = Text(file, kStorageSection, kFirstTimeKey);
    return backlog;
}

void EmptyBacklog(IniFile& file) {
    // A key written twice by hand would read again: each goes whole.
    for (std::string_view key : {kCountKey, kFirstNumberKey, kFirstTimeKey})
        while (file.Remove(kStorageSection, key)) continue;
}

void RefuseByStorage(const IniFile& file, StorageUse use, int64_t now) {
    if (StorageClosed(file))
        throw RuleRefused(error_code::kStorageClosed, std::u16string(refusal_text::kStorageClosed));
    std::optional<int64_t> validTo = LocalTimeSeconds(Text(file, kStorageSection, "FNValidityDate"));
    if (validTo && now > *validTo)
        throw RuleRefused(error_code::kStorageExpired, std::u16string(refusal_text::kStorageExpired));
    if (use != StorageUse::BlockableDocument || True(file, kRegisterSection, "IsOffline")) return;
    std::optional<int64_t> age = BacklogAge(file, now);
    if (age && *age >= kBlockedAge)
        throw RuleRefused(error_code::kOperatorBlocked,
                          std::u16string(refusal_text::kOperatorBlocked));
}

std::vector<std::string> StorageWarnings(const IniFile& file, int64_t now) {
    std::vector<std::string> warnings;
    std::optional<int64_t> age = BacklogAge(file, now);
    if (age && *age >= kLateAge && !True(file, kRegisterSection, "IsOffline"))
        warnings.emplace_back("OperatorLate");
    for (std::string_view alarm : {"FNError", "FNOverflow", "FNFail"})
        if (True(file, kStorageSection, alarm)) warnings.emplace_back(alarm);
    return warnings;
}

bool StorageClosed(const IniFile& file) { return True(file, kStorageSection, kClosedKey); }

void SetStorageClosed(IniFile& file, bool closed) {
    if (closed) file.Write(kStorageSection, kClosedKey, std::string_view("true"));
    else file.Remove(kStorageSection, kClosedKey);
}

std::string OperatorSign(std::string_view operatorInn, std::string_view storage, int64_t document) {
    // FNV-1a over the three, cut to ten digits.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::string_view text) {
        for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
        hash = (hash ^ '|') * 1099511628211ull;
    };
    mix(operatorInn);
    mix(storage);
    mix(std::to_string(document));
    std::string digits = std::to_string(hash % 10000000000ull);
    return std::string(10 - digits.size(), '0') + digits;
}

std::string KeepFiscalDocument(IniFile& file, FiscalRole role, int32_t document,
                               std::string_view time) {
    std::string members;
    std::optional<int64_t> now = LocalTimeSeconds(time);
    if (role == FiscalRole::ShiftReport) {
        std::vector<std::string> warnings = StorageWarnings(file, now.value_or(0));
        if (!warnings.empty()) {
            members += ",\"warnings\":[";
            for (size_t i = 0; i < warnings.size(); ++i)
                members += (i ? "," : "") + JsonQuoted(warnings[i]);
            members += ']';
        }
    }
    if (role == FiscalRole::SettlementsReport) {
        Backlog backlog = ReadBacklog(file);
        members += ",\"backlog\":{\"count\":" + std::to_string(backlog.count) +
                   ",\"firstNumber\":" + std::to_string(backlog.firstNumber) +
                   ",\"firstDateTime\":" + JsonQuoted(backlog.firstTime) + '}';
    }
    if (JoinBacklog(file, document, time))
        members += ",\"operator\":" + JsonQuoted(kWaitingForOperator);
    return members;
}
