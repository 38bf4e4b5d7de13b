/*
 * Takes a snapshot of a register from a state file that is already open and changes nothing in it.
 * The clock is read here for the status and again inside OpenShiftAge.
 */
#include "RegisterStatus.h"

#include "../platform/platform.h"
#include "RegisterSettings.h"
#include "Rules.h"
#include "StateStore.h"

RegisterStatus StatusOf(const StateFile& state, int32_t number) {
    RegisterStatus status;
    status.number = number;
    status.shift = state.ReadInteger(state_key::kShift, 0);
    status.document = state.ReadInteger(state_key::kDocument, 0);
    status.now = PlatformLocalTime();
    if (state.ShiftOpen()) {
        std::optional<int64_t> age = OpenShiftAge(state);
        // An age that cannot be worked out leaves the shift open, and so does exactly 86400
        // seconds; 86401 is expired.
        status.shiftState = age && *age > kShiftSeconds ? shift_state::kExpired : shift_state::kOpen;
    }
    status.firstUse = FirstUse(state.Contents(), status.now);
    status.totals = ReadShiftTotals(state.Contents());
    status.file = state.Contents();
    return status;
}

int64_t ShiftReceipts(const ShiftTotals& totals) {
    int64_t count = 0;
    for (const OperationTotals& op : totals.byOperation) count += op.checks + op.corrections;
    return count;
}
