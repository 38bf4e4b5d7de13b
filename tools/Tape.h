// The archive laid out as the register prints it, 48 characters a line: the
// text tape and the HTML page both show these same lines.
#pragma once

#include <string>
#include <vector>

#include "Archive.h"

inline constexpr size_t kTapeWidth = 48;

struct TapeSlip {
    std::vector<std::string> lines;
    std::vector<std::string> findings;
};

TapeSlip LaySlip(const ArchiveRecord& record);

// "Shift 3", "No shift open"; with ", still open" once it ended unclosed.
std::string ShiftTitle(const Shift& shift, bool ended);

// The shift's summary slip, once it ended.
std::vector<std::string> LaySummary(const Shift& shift);

// The whole tape as text, written as the records are read.
class TapeText : public ArchiveVisitor {
public:
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void ShiftEnds(const Shift& shift) override;

    std::string text;
};
