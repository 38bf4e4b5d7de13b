/*
 * Keeps the tally of documents that wait for the operator, and judges from it and from the
 * storage's own state which calls may go on. All of it lives in the register's IniFile, and
 * nothing here saves that file: the caller does. RefuseByStorage is to be asked before a document
 * gets its number, and it answers by throwing. KeepFiscalDocument comes after the numbering: it
 * describes the exchange as it stands and then lets the document join the backlog.
 */
#include "OperatorExchange.h"

#include <algorithm>
#include <charconv>

#include "../platform/unicode.h"
#include "FiscalSign.h"
#include "FixedTexts.h"
#include "JsonText.h"
#include "LocalTime.h"
#include "RegisterSettings.h"
#include "Rules.h"
#include "StorageLife.h"

namespace {

constexpr std::string_view kOperatorSection = "OPERATOR";
constexpr std::string_view kOnlineKey = "Online";
constexpr std::string_view kCountKey = "BacklogDocumentsCounter";
constexpr std::string_view kFirstNumberKey = "BacklogDocumentFirstNumber";
constexpr std::string_view kFirstTimeKey = "BacklogDocumentFirstDateTime";

constexpr int64_t kDay = 24 * 60 * 60;
// The shift reports warn from this age of the first unsent document on.
constexpr int64_t kLateAge = 2 * kDay;
constexpr int64_t kBlockedAge = 30 * kDay;

std::string_view Storage() { return SectionName(SettingSection::Storage); }

std::string Text(const IniFile& file, std::string_view section, std::string_view key) {
    std::optional<std::u16string> kept = file.Read(section, key);
    return kept ? Utf16ToUtf8(*kept) : std::string();
}

// Gives 0 for a value that is absent, not wholly a number, too large for int64_t or below zero, so
// callers can take 0 as none. "12x" gives 0, not 12, because from_chars stops before the end.
int64_t Number(const IniFile& file, std::string_view key) {
    std::string text = Text(file, Storage(), key);
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

bool WithoutOperator(const IniFile& file) {
    return Text(file, SectionName(SettingSection::Register), "IsOffline") == "true";
}

// How long the first unsent document has waited at `now`; nothing without one.
std::optional<int64_t> BacklogAge(const IniFile& file, int64_t now) {
    std::optional<int64_t> since = LocalTimeSeconds(Text(file, Storage(), kFirstTimeKey));
    // A time left without a count, or a count whose time does not read, has no age: it brings
    // neither the warning nor the block.
    if (Number(file, kCountKey) == 0 || !since) return std::nullopt;
    // Below zero when the clock was set back past the first document; no age limit is reached
    // then.
    return now - *since;
}

// With the operator offline a document joins the backlog; true when it did.
bool JoinBacklog(IniFile& file, int32_t document, std::string_view now) {
    if (OperatorOnline(file) || WithoutOperator(file)) return false;
    int64_t count = Number(file, kCountKey);
    // The number and time belong to the oldest waiting document, so just the one that finds the
    // backlog empty writes them. After documents 41, 42 and 43 the count is 3 and the first number
    // still 41.
    if (count == 0) {
        file.Write(Storage(), kFirstNumberKey, std::string_view(std::to_string(document)));
        file.Write(Storage(), kFirstTimeKey, now);
    }
    file.Write(Storage(), kCountKey, std::string_view(std::to_string(count + 1)));
    return true;
}

}  // namespace

bool OperatorOnline(const IniFile& file) {
    return Text(file, kOperatorSection, kOnlineKey) != "false";
}

void SetOperatorOnline(IniFile& file, bool online) {
    if (online) file.Remove(kOperatorSection, kOnlineKey);
    else file.Write(kOperatorSection, kOnlineKey, std::string_view("false"));
}

Backlog ReadBacklog(const IniFile& file, int32_t lastDocument, std::string_view now) {
    Backlog backlog;
    backlog.count = Number(file, kCountKey);
    if (backlog.count == 0) return backlog;
    backlog.firstNumber = Number(file, kFirstNumberKey);
    // Counts back from the last document: with 57 as the last and 3 waiting, the first is 55. The
    // floor of 1 holds where the count exceeds the numbers given out.
    if (backlog.firstNumber == 0) backlog.firstNumber = std::max<int64_t>(1, lastDocument - backlog.count + 1);
    backlog.firstTime = Text(file, Storage(), kFirstTimeKey);
    if (backlog.firstTime.empty()) backlog.firstTime = now;
    return backlog;
}

void EmptyBacklog(IniFile& file) {
    // A key written twice by hand would read again: each goes whole.
    for (std::string_view key : {kCountKey, kFirstNumberKey, kFirstTimeKey})
        while (file.Remove(Storage(), key)) continue;
}

void RefuseByStorage(const IniFile& file, StorageUse use, int64_t now) {
    if (StorageClosed(file))
        throw RuleRefused(error_code::kStorageClosed, std::u16string(refusal_text::kStorageClosed));
    std::string nowText = LocalTimeText(now);
    // Without a date in the file the validity runs from the first use, and for a register not yet
    // used from now, so a fresh one has not expired.
    std::string validTo = SettingValue(file, SettingSection::Storage,
                                       *FindSetting(SettingSection::Storage, "FNValidityDate"), 0,
                                       FirstUse(file, nowText));
    std::optional<int64_t> end = LocalTimeSeconds(validTo);
    // The last valid second still passes; a date that does not read sets no end.
    if (end && now > *end)
        throw RuleRefused(error_code::kStorageExpired, std::u16string(refusal_text::kStorageExpired));
    if (use != StorageUse::BlockableDocument || WithoutOperator(file)) return;
    std::optional<int64_t> age = BacklogAge(file, now);
    // An age of exactly 30 days, 2592000 seconds, already blocks.
    if (age && *age >= kBlockedAge)
        throw RuleRefused(error_code::kOperatorBlocked,
                          std::u16string(refusal_text::kOperatorBlocked));
}

std::vector<std::string_view> StorageWarnings(const IniFile& file, int64_t now) {
    std::vector<std::string_view> warnings;
    std::optional<int64_t> age = BacklogAge(file, now);
    if (age && *age >= kLateAge && !WithoutOperator(file)) warnings.emplace_back("OperatorLate");
    // The views point at literals, so they stay good after the file is gone.
    for (std::string_view alarm : {"FNError", "FNOverflow", "FNFail"})
        if (Text(file, Storage(), alarm) == "true") warnings.push_back(alarm);
    return warnings;
}

std::string KeepFiscalDocument(IniFile& file, FiscalRole role, int32_t document,
                               std::string_view now) {
    std::string members;
    if (role == FiscalRole::ShiftReport) {
        std::vector<std::string_view> warnings =
            StorageWarnings(file, LocalTimeSeconds(now).value_or(0));
        // The first warning opens the array and the later ones bring a comma, as in
        // ,"warnings":["OperatorLate","FNError"]; with no warnings the member is left out.
        for (size_t i = 0; i < warnings.size(); ++i)
            members += (i ? "," : ",\"warnings\":[") + JsonQuoted(warnings[i]);
        if (!warnings.empty()) members += ']';
    }
    if (role == FiscalRole::SettlementsReport) {
        // This report has its number already but has not joined the backlog, so the last document
        // to count back from is the one before it.
        Backlog backlog = ReadBacklog(file, document - 1, now);
        members += ",\"backlog\":{\"count\":" + std::to_string(backlog.count) +
                   ",\"firstNumber\":" + std::to_string(backlog.firstNumber) +
                   ",\"firstDateTime\":" + JsonQuoted(backlog.firstTime) + '}';
    }
    if (JoinBacklog(file, document, now))
        members += ",\"operator\":" + JsonQuoted(kWaitingForOperator);
    return members;
}

std::string OperatorSign(std::string_view operatorInn, std::string_view storage, int64_t document) {
    // The fiscal sign's derivation, over the operator and the storage together.
    return FiscalSign(std::string(operatorInn) + "/" + std::string(storage),
                      static_cast<int32_t>(document), 0);
}
