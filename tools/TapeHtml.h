// The tape as one page for the browser: each document a paper slip, its
// findings in red beside it, a summary per shift. No script and nothing from
// outside, so that it reads offline and prints.
#pragma once

#include <string>

#include "Archive.h"

// The page, written as the records are read: Begin, the reader's records, End.
class TapeHtml : public ArchiveVisitor {
public:
    explicit TapeHtml(const std::string& title);
    void ShiftBegins(const Shift& shift) override;
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void ShiftEnds(const Shift& shift) override;
    // Closes the page.
    void End();

    std::string html;

private:
    bool anyShift_ = false;
};
