/*
 * Times lock and read on one register's file and save and record on the next one's, so the writing
 * never changes what is read.
 */
#include "ReceiptParts.h"

#include "DocumentArchive.h"
#include "HostValues.h"

ReceiptParts::ReceiptParts(int32_t firstRegister)
    : readPath_(StateFile::PathOf(firstRegister)),
      saved_(StateFile::PathOf(firstRegister + 1), StateFile::Access::Update) {
    // Both files are written before the first timed call, so no part pays for creating one.
    StateFile::CreateIfMissing(readPath_);
    saved_.Save();
    Read();
}

bool ReceiptParts::Lock() {
    bool locked = held_.Lock(readPath_) != nullptr;
    held_.Unlock();
    return locked;
}

bool ReceiptParts::Read() {
    StateFile state(held_, readPath_, StateFile::Access::Read);
    return state.ReadInteger(state_key::kStatus, 0) == shift_status::kClosed;
}

bool ReceiptParts::Save() {
    // Numbers run from 1 to 9999 and wrap: 0 gives 1, 9998 gives 9999, 9999 gives 1.
    saved_.WriteInteger(state_key::kDocument, document_ = document_ % 9999 + 1);
    try {
        saved_.Save();
        return true;
    } catch (const StateRefused&) {
        return false;
    }
}

bool ReceiptParts::Record() {
    V8Variant inputs[3] = {HostInt(1), HostBool(false), HostEmpty()};
    return AppendToArchive(saved_.Archive(),
                           ArchiveLine({"receipt", 1, document_, "00010101"}, PlatformLocalTime(),
                                       inputs, {"Electronically", "CheckPackage"}));
}
