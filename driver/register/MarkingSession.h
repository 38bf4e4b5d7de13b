// Marked goods: the register's check of marking codes. Two sections of the
// register's state file keep it, read and written under the register's lock
// as the counters are:
// - MARKING, the outcomes on demand, by the tester: a key per code
//   (CODE-<its bytes in hexadecimal>) or per GTIN (GTIN-<14 digits>), its value
//   valid, invalid, status, offline, "pending N" or "fail TEXT";
// - MARKING-SESSION, the session and its requests, by the register: Open=1
//   while one is open, and a key R<n> per request, in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../receipts/Marking.h"
#include "IniFile.h"

class StateFile;
class RuleSet;

inline constexpr std::string_view kMarkingSection = "MARKING";
inline constexpr std::string_view kMarkingSessionSection = "MARKING-SESSION";

// What the register answers for a code.
struct ArmedOutcome {
    enum class Kind { Valid, Invalid, Status, Offline, Pending, Fail };
    Kind kind = Kind::Valid;
    int32_t polls = 0;    // of Pending: the polls that answer "not yet"
    std::u16string text;  // of Fail: RequestKM's failure
};
// As MARKING writes it; nothing for a value that is none of the forms.
std::optional<ArmedOutcome> ParseArmedOutcome(std::u16string_view value);
std::u16string ArmedOutcomeText(const ArmedOutcome& outcome);

// The keys of MARKING: of one code, by its bytes, and of every code of a GTIN.
std::string CodeKey(std::string_view bytes);
std::string GtinKey(std::string_view gtin);

// An entry of MARKING as the tool lists it.
struct ArmedEntry {
    std::string key;
    std::optional<std::string> code, gtin;  // what the key names; neither for a key of another form
    std::u16string written;                 // the value as it stands
    std::optional<ArmedOutcome> outcome;    // nothing when it is none
};
std::vector<ArmedEntry> ArmedOutcomes(const IniFile& file);
// False, nothing changed, for a text that cannot be stored.
bool ArmOutcome(IniFile& file, const std::string& key, const ArmedOutcome& outcome);

// A request of the session as the register keeps it.
struct MarkingRequest {
    std::string key;   // R<n>
    std::string guid;  // UTF-8, as the application gave it
    std::string code;  // Base64, as the application sent it
    int32_t plannedStatus = 1;
    MarkingOutcome outcome = MarkingOutcome::Valid;
    int32_t pollsLeft = 0;  // that still answer "not yet"
    std::optional<int32_t> confirmation;
};
std::vector<MarkingRequest> SessionRequests(const IniFile& file);

// RequestKM's answer, and GetProcessingKMResult's.
struct RequestAnswer {
    MarkingRequest request;
    bool checkingResult = true;  // the fiscal storage found the code valid
};
struct ProcessingAnswer {
    MarkingRequest request;
    int32_t requestStatus = 0;  // 0 received, 1 not yet, 2 cannot be received
    bool result = true;
    int32_t resultCode = 15;
    int32_t statusInfo = 1;
};

// The operations on the register's state, opened for update; the caller saves
// and records. Each throws RuleRefused, code 13 with the reason, for an input
// it cannot serve.
void OpenMarkingSession(StateFile& state);
void CloseMarkingSession(StateFile& state);
// The code's outcome on demand decides the answer; "fail TEXT" throws
// FaultFired, and the rule MarkingCheck refuses a request outside a session.
RequestAnswer RequestMarkingCode(StateFile& state, const RuleSet& rules, std::string_view requestXml);
// Answers the session's latest request not yet confirmed, as often as it is
// asked; only the countdown of "not yet" changes the state.
ProcessingAnswer PollMarkingResult(StateFile& state);
MarkingRequest ConfirmMarkingCode(StateFile& state, std::string_view guid, int32_t type);
// A receipt that is numbered ends the session.
void EndMarkingSession(IniFile& file);
// The rule MarkingCheck on a receipt's package (UTF-8): throws RuleRefused,
// code 9, for its first marked position not checked and confirmed, or sold
// though its check said no.
void RefuseByMarkingCheck(const IniFile& file, std::string_view package);

// The answers as XML.
std::string RequestResultXml(const RequestAnswer& answer);
std::string ProcessingResultXml(const ProcessingAnswer& answer);
// The members the archive's km- records carry beside their inputs.
std::string MarkingRecordMembers(const MarkingRequest& request);
