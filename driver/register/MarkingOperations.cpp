// The marked goods' check: each step under the register's lock, with its record.
#include "../platform/unicode.h"
#include "DocumentChecks.h"
#include "Faults.h"
#include "Rules.h"
#include "StateStore.h"
#include "Vestrel.h"

// The frame of the five operations below: the step edits the opened state and returns the members
// for its archive record. An armed fault is raised before the step runs, and a step that throws
// reaches neither the save nor the record.
void TMyClass::MarkingStep(const V8Variant* Params, std::string_view kind,
                           const std::function<std::optional<std::string>(StateFile&)>& step) {
    StateFile state(StateFileOf(Params[0]), StateFile::Access::Update);
    FailIfArmed(state, calling_);
    // A copy, since the step edits these same contents in place.
    const std::string before = state.Contents().Bytes();
    std::optional<std::string> members = step(state);
    // A step that changes nothing, as a poll's answer, costs no write.
    if (state.Contents().Bytes() != before) state.Save();
    // Nothing means no record, though a change has been saved by now; an empty string still makes
    // a record, one without extra members.
    if (!members) return;
    ArchiveEntry entry{kind, state.ReadInteger(state_key::kShift, 0)};
    entry.members = *members;
    Record(state, entry, Params);
}

void TMyClass::OpenMarking(const V8Variant* Params) {
    MarkingStep(Params, "km-open", [](StateFile& state) {
        OpenMarkingSession(state);
        return std::optional<std::string>("");
    });
}

void TMyClass::CloseMarking(const V8Variant* Params) {
    MarkingStep(Params, "km-close", [](StateFile& state) {
        CloseMarkingSession(state);
        return std::optional<std::string>("");
    });
}

RequestAnswer TMyClass::RequestMarking(const V8Variant* Params) {
    RequestAnswer answer;
    // The step's return value is only the record's members, so the caller's answer leaves through
    // the captured variable.
    MarkingStep(Params, "km-request", [&](StateFile& state) {
        answer = RequestMarkingCode(state, RuleSet(state.Contents()), DocumentText(Params[1]));
        return std::optional(MarkingRecordMembers(answer.request));
    });
    return answer;
}

ProcessingAnswer TMyClass::PollMarking(const V8Variant* Params) {
    ProcessingAnswer answer;
    MarkingStep(Params, "km-result", [&](StateFile& state) -> std::optional<std::string> {
        // A "not yet" has lowered the stored countdown; MarkingStep saves that even though no
        // record follows.
        answer = PollMarkingResult(state);
        // A poll that answers "not yet" is no step of its own.
        if (answer.requestStatus == 1) return std::nullopt;
        return MarkingRecordMembers(answer.request) +
               ",\"requestStatus\":" + std::to_string(answer.requestStatus) +
               ",\"resultCode\":" + std::to_string(answer.resultCode);
    });
    return answer;
}

void TMyClass::ConfirmMarking(const V8Variant* Params) {
    // The parameters are read inside the step, so an armed fault comes before any complaint about
    // them.
    MarkingStep(Params, "km-confirm", [&](StateFile& state) {
        return std::optional(MarkingRecordMembers(
            ConfirmMarkingCode(state, DocumentText(Params[1]), V8ReadInt(Params[2]))));
    });
}
