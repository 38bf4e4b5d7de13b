/*
 * Decides record by record what reaches the output. With a gate, a shift's heading is held as the
 * shift begins and released before the shift's first shown record, while the view still runs for
 * records not shown. Without a gate the view gets the shown records alone and no shift calls.
 */
#include "ArchiveSelection.h"

void OutputGate::Write(std::string_view text) {
    if (mode_ == Mode::Pass) out_(text);
    else if (mode_ == Mode::Hold) held_ += text;
}

void OutputGate::Set(Mode mode) {
    if (mode == Mode::Hold) held_.clear();
    mode_ = mode;
}

void OutputGate::Release() {
    if (!held_.empty()) out_(held_);
    held_.clear();
    mode_ = Mode::Pass;
}

bool Selection::Takes(const ArchiveRecord& record) const {
    return (!filter_.document || record.document == filter_.document) &&
           (!filter_.shift || record.shift == filter_.shift);
}

void Selection::ShiftBegins(const Shift& shift) {
    shiftShown_ = false;
    if (!gate_) return;
    gate_->Set(OutputGate::Mode::Hold);
    view_.ShiftBegins(shift);
}

void Selection::Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) {
    // The order of the tests matters: a record the filter refuses is not counted, a hidden one is.
    // With skip_ 3 and five records taken, counts 0 to 2 are skipped, 3 and 4 shown.
    bool shown = Takes(record) && taken_++ >= skip_ && !hidden_;
    if (!gate_) {
        if (shown) view_.Record(record, line, shift);
        return;
    }
    // Drop leaves held_ alone, so the heading outlasts records dropped before this one.
    if (shown && !shiftShown_) gate_->Release();
    gate_->Set(shown ? OutputGate::Mode::Pass : OutputGate::Mode::Drop);
    shiftShown_ = shiftShown_ || shown;
    view_.Record(record, line, shift);
}

void Selection::ShiftEnds(const Shift& shift) {
    if (!gate_) return;
    gate_->Set(shiftShown_ ? OutputGate::Mode::Pass : OutputGate::Mode::Drop);
    view_.ShiftEnds(shift);
    gate_->Set(OutputGate::Mode::Pass);
}
