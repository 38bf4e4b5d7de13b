/*
 * Finds the archived documents that still wait for the operator and appends a confirmation record
 * for each, then empties the backlog and marks the operator online. The archive itself says what
 * is outstanding: a document waits if its record says so and no record confirms its number.
 * GoOnline therefore depends on Unconfirmed having read the archive to the end before it appends
 * anything.
 */
#include "OperatorConfirmations.h"

#include <charconv>
#include <set>
#include <string>
#include <vector>

#include "../bridge/v8abi.h"
#include "../receipts/Json.h"
#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
#include "JsonText.h"
#include "OperatorExchange.h"
#include "RegisterClock.h"
#include "RegisterSettings.h"
#include "StateStore.h"

namespace {

struct Waiting {
    int64_t document;
    std::string storage;  // as its record names it; empty: the register's own
};

// The number must use up the whole text, so 12.5 and 1e3 are turned down rather than cut to 12 and
// 1.
std::optional<int64_t> WholeNumber(const JsonValue* value) {
    if (!value || value->kind != JsonValue::Kind::Number) return std::nullopt;
    int64_t number = 0;
    const std::string& text = value->text;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

// The documents whose records wait for the operator with no confirmation after.
std::vector<Waiting> Unconfirmed(StateFile& state) {
    std::vector<Waiting> waiting;
    // Collected apart, because a confirmation stands after its document and the waiting list can
    // be thinned out only once all lines are read.
    std::set<int64_t> confirmed;
    ArchiveReading read = ReadLockedArchiveLines(state.Archive(), state.Archive().Path(), [&](std::string_view line) {
        std::optional<JsonValue> record = ParseJson(line);
        // A line that is not JSON is passed over and does not stop the reading.
        if (!record) return;
        if (std::optional<int64_t> confirms = WholeNumber(record->Member("confirms"))) {
            confirmed.insert(*confirms);
            return;
        }
        const JsonValue* exchange = record->Member("operator");
        std::optional<int64_t> document = WholeNumber(record->Member("doc"));
        if (!exchange || exchange->text != kWaitingForOperator || !document) return;
        const JsonValue* identity = record->Member("identity");
        const JsonValue* storage = identity ? identity->Member("FNSerialNumber") : nullptr;
        waiting.push_back({*document, storage ? storage->text : ""});
    });
    // A partial reading could miss confirmations already given, so it is not used.
    if (read.status == ArchiveReading::Status::Failed)
        throw StateRefused("The archive " + read.reason);
    std::erase_if(waiting, [&](const Waiting& one) { return confirmed.count(one.document) > 0; });
    return waiting;
}

// The key must be one FindSetting knows in the Register section, as its result is dereferenced at
// once.
std::string RegisterSetting(const IniFile& file, std::string_view key, int32_t number) {
    return SettingValue(file, SettingSection::Register, *FindSetting(SettingSection::Register, key),
                        number, "");
}

}  // namespace

int64_t GoOnline(StateFile& state, int32_t number) {
    IniFile& file = state.Contents();
    // Read once, so all confirmations of one run bear the same time.
    std::string time = RegisterTimeText(file);
    std::string operatorInn = RegisterSetting(file, "OFDCompanyINN", number);
    std::string ownStorage = RegisterSetting(file, "FNSerialNumber", number);
    V8Variant registerNumber{};
    registerNumber.vt = VTYPE_I4;
    registerNumber.lVal = number;
    int64_t confirmedCount = 0;
    for (const Waiting& one : Unconfirmed(state)) {
        const std::string& storage = one.storage.empty() ? ownStorage : one.storage;
        std::string members = ",\"confirms\":" + std::to_string(one.document) +
                              ",\"operatorInn\":" + JsonQuoted(operatorInn) +
                              ",\"storage\":" + JsonQuoted(storage) + ",\"operatorSign\":" +
                              JsonQuoted(OperatorSign(operatorInn, storage, one.document));
        ArchiveEntry entry{kConfirmationKind, state.ReadInteger(state_key::kShift, 0)};
        entry.members = members;
        // If the third append fails, the first two records stay, and the next run skips their
        // documents.
        if (!AppendToArchive(state.Archive(), ArchiveLine(entry, time, &registerNumber, {})))
            throw StateRefused("The confirmation of document " + std::to_string(one.document) +
                               " cannot be kept in the archive");
        ++confirmedCount;
    }
    // Reached only when every confirmation is in the archive; these two changes last only if the
    // caller saves the state.
    EmptyBacklog(file);
    SetOperatorOnline(file, true);
    return confirmedCount;
}
