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

struct TapeShift {
    std::string title;
    std::vector<TapeSlip> slips;
    std::vector<std::string> summary;
};

std::vector<TapeShift> LayTape(const Archive& archive);

// The whole tape as text.
std::string TapeText(const Archive& archive);
