// The XML reader and the receipt model over arbitrary bytes: nothing may
// crash, and where pugixml is at hand the reader must agree with it.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>

#include "Findings.h"
#include "Receipt.h"
#ifdef VESTREL_WITH_PUGIXML
#include "../tests/XmlAgainstPugixml.h"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Receipt receipt = ReadReceipt(text);
    ReceiptFindings(receipt);
#ifdef VESTREL_WITH_PUGIXML
    std::string difference = XmlAgainstPugixml(text);
    if (!difference.empty()) {
        std::fprintf(stderr, "differs from pugixml: %s\n", difference.c_str());
        std::abort();
    }
#endif
    return 0;
}
