// The archive laid out as a Russian register prints its documents, 48
// columns a slip (or in English): the text tape and the HTML page both show
// these same slips.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "Archive.h"
#include "RegisterData.h"
#include "TapeLines.h"
#include "TapeWords.h"

struct TapeSlip {
    TapeLines lines;
    std::vector<std::string> findings;  // in the tape's language
    // Of a receipt the text of its QR code, as the tax service reads it:
    // t=YYYYMMDDTHHMM&s=TOTAL&fn=FN&i=DOC&fp=SIGN&n=OPERATION; empty for none.
    std::string qr;
};

// Lays the records in the order read, numbering each shift's receipts.
class TapeLayout {
public:
    explicit TapeLayout(TapeLanguage language, const RegisterData& data = TheRegisterData())
        : language_(language), data_(data) {}

    void ShiftBegins();
    // `shift` counts this record already, as the reader hands it.
    TapeSlip Slip(const ArchiveRecord& record, const Shift& shift);
    // The shift's counts and its totals by operation and by payment kind.
    TapeLines Figures(const Shift& shift) const;
    // Whether they tell anything: outside a shift, a row of naughts does not.
    bool HasFigures(const Shift& shift) const;
    // "ФД № 15", or the slip's heading and time for a record without a number.
    std::string Name(const ArchiveRecord& record) const;
    // "СМЕНА № 3", "ВНЕ СМЕНЫ"; once ended unclosed, "СМЕНА НЕ ЗАКРЫТА" too.
    std::string Title(const Shift& shift, bool ended) const;

    std::string_view Say(TapeWord word) const { return Word(word, language_); }
    TapeLanguage Language() const { return language_; }

private:
    // The register's data a slip prints: the record's own; for a record of a
    // later revision without it, the last one read (none before the first);
    // for TMyClass's, the fixed data.
    const RegisterData& DataOf(const ArchiveRecord& record);

    TapeLanguage language_;
    const RegisterData& data_;
    std::optional<RegisterData> identity_;  // the last one read
    int64_t receipts_ = 0;   // of the shift so far
    int64_t documents_ = 0;  // numbered ones of the shift so far
};

// Where the tape and the page go as they are laid: a file or the standard output.
using TapeSink = std::function<void(std::string_view)>;

// The text tape, written slip by slip; after a shift that ended unclosed
// its figures so far.
class TapeText : public ArchiveVisitor {
public:
    TapeText(TapeLanguage language, TapeSink sink) : layout_(language), sink_(std::move(sink)) {}
    void ShiftBegins(const Shift& shift) override;
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void ShiftEnds(const Shift& shift) override;

private:
    TapeLayout layout_;
    TapeSink sink_;
};
