// The tape as one page for the browser: each document a paper slip, each
// receipt with its QR code, findings in red beside their slip, and at the top
// per shift its figures and links to the documents with findings. No script
// and nothing from outside, so that it reads offline and prints.
#pragma once

#include <string>
#include <vector>

#include "Tape.h"

// The page, written to the sink as the records are read: the reader's
// records, then End.
class TapeHtml : public ArchiveVisitor {
public:
    TapeHtml(TapeLanguage language, const std::string& title, TapeSink sink);
    void ShiftBegins(const Shift& shift) override;
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void ShiftEnds(const Shift& shift) override;
    // Closes the page.
    void End();

private:
    TapeLayout layout_;
    TapeSink sink_;
    int64_t shifts_ = 0, records_ = 0;
    // The shift's documents with findings: their anchors and names, for its overview.
    std::vector<std::pair<std::string, std::string>> flagged_;
    std::string document_;  // the page's text of the document being laid out
};
