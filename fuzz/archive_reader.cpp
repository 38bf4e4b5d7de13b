// The archive's reader over arbitrary bytes: JSON lines, the documents in
// them, findings and shift summaries. Nothing may crash.
#include <cstdint>
#include <string_view>

#include "Archive.h"

namespace {

struct Ignored : ArchiveVisitor {
    void Record(const ArchiveRecord&, std::string_view, const Shift&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Ignored visitor;
    ArchiveReader reader(visitor);
    ReadArchiveText(std::string_view(reinterpret_cast<const char*>(data), size), reader);
    return 0;
}
