// The receipt model over arbitrary packages: read as a receipt, a correction
// and a cash amount of an archive, findings and the shift's summary included,
// and written out as check --json writes a record. Nothing may crash, no sum
// may overflow.
#include <cstdint>
#include <string>
#include <string_view>

#include "Archive.h"
#include "JsonText.h"

namespace {

struct Summed : ArchiveVisitor {
    void Record(const ArchiveRecord& record, std::string_view, const Shift&) override {
        record.SignedTotal();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string package(reinterpret_cast<const char*>(data), size);
    std::string quoted = JsonQuoted(package);
    Summed summed;
    ArchiveReader reader(summed);
    reader.Read(R"({"kind":"shift-open","shift":1,"doc":1,"input":{}})");
    reader.Read(R"({"kind":"receipt","shift":1,"doc":2,"input":{"CheckPackage":)" + quoted + "}}");
    reader.Read(R"({"kind":"correction","shift":1,"doc":3,"input":{"CheckCorrectionPackage":)" +
                quoted + "}}");
    reader.Read(R"({"kind":"cash","shift":1,"input":{"Amount":)" + quoted + "}}");
    reader.Finish();
    return 0;
}
