// The parts of a receipt, each alone, as the store takes them on a register
// that no one else touches: the held lock, the state read (found unchanged),
// the state saved durably, and the receipt's record added to the archive. The
// same for the Linux benchmarks and the timing program under wine.
#pragma once

#include <cstdint>
#include <string>

#include "StateStore.h"

class ReceiptParts {
public:
    // Two registers of its own from this number on: one read and locked, one
    // saved and recorded.
    explicit ReceiptParts(int32_t firstRegister);

    bool Lock();
    bool Read();
    bool Save();
    bool Record();

private:
    std::u16string readPath_;
    HeldRegister held_;
    StateFile saved_;
    int32_t document_ = 0;
};
