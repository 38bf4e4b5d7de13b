// The archive's reader over arbitrary bytes: JSON lines, the documents in
// them, findings and shift summaries. Nothing may crash.
#include <cstdint>
#include <string_view>

#include "Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadArchive(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
