#include "ArchiveCommands.h"

#include "../driver/ArchiveSnapshot.h"
#include "../driver/DocumentArchive.h"
#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "ArchiveViews.h"
#include "ClearJournal.h"
#include "HostError.h"
#include "RecordJson.h"
#include "TapeHtml.h"
#include "Tape.h"
#include "Terminal.h"

namespace {

// The archive --archive names, or the register's; its lines go to the reader.
// check tells an archive it cannot read with status 2, apart from its findings.
void ReadArchiveOf(const HostOptions& options, ArchiveReader& reader) {
    int status = options.command == "check" ? 2 : 1;
    std::u16string path = options.archiveFile.empty() ? ArchivePath(options.npp)
                                                      : Utf8ToUtf16(options.archiveFile);
    ArchiveReading reading =
        ReadArchiveLines(path, [&](std::string_view line) { reader.Read(line); });
    switch (reading.status) {
        case ArchiveReading::Status::Done: reader.Finish(); return;
        case ArchiveReading::Status::Missing:
            if (options.archiveFile.empty())
                throw StatusError("register " + std::to_string(options.npp) +
                                      " has no archive: " + Utf16ToUtf8(path) + " does not exist",
                                  status);
            throw StatusError(options.archiveFile + " does not exist", status);
        case ArchiveReading::Status::Failed: break;
    }
    throw StatusError("cannot read " + Utf16ToUtf8(path) + ": it " + reading.reason, status);
}

// tape --json: every record as the model reads it, in the tape's order; a
// refused call marked by its kind.
class TapeJson : public ArchiveVisitor {
public:
    void Record(const ArchiveRecord& record, std::string_view, const Shift&) override {
        text += any_ ? ",\n" : "[\n";
        text += record.kind == "refused" ? "{\"kind\":\"refused\"," + RefusedJson(record).substr(1)
                                         : RecordJson(record);
        any_ = true;
    }
    void End() { text += any_ ? "\n]\n" : "[]\n"; }

    std::string text;

private:
    bool any_ = false;
};

// Hands the records on to a view and writes out what it has laid so far, a
// piece at a time, so that no output holds the whole archive; the rest is
// left in the view's text for the end of the run.
class WrittenAsRead : public ArchiveVisitor {
public:
    WrittenAsRead(ArchiveVisitor& view, std::string& text) : view_(view), text_(text) {}
    void ShiftBegins(const Shift& shift) override { view_.ShiftBegins(shift); }
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override {
        view_.Record(record, line, shift);
        if (text_.size() >= kPiece) {
            WriteText(stdout, text_);
            text_.clear();
        }
    }
    void ShiftEnds(const Shift& shift) override { view_.ShiftEnds(shift); }

private:
    static constexpr size_t kPiece = 64 * 1024;
    ArchiveVisitor& view_;
    std::string& text_;
};

// Reads the archive into the view, written out as it goes; its last piece into `out`.
void Show(const HostOptions& options, ArchiveVisitor& view, std::string& text, std::string& out) {
    WrittenAsRead written(view, text);
    ArchiveReader reader(written);
    ReadArchiveOf(options, reader);
    out = std::move(text);
    text.clear();
}

void WriteFile(const std::string& file, const std::string& content) {
    if (!PlatformReplaceFile(Utf8ToUtf16(file), content)) throw HostError("cannot write " + file);
}

int Check(const HostOptions& options, std::string& out) {
    CheckReport report(options.json, !options.junitFile.empty());
    Show(options, report, report.text, out);
    report.End();
    out += report.text;
    if (!options.junitFile.empty())
        WriteFile(options.junitFile, report.Junit(options.archiveFile.empty()
                                                      ? "register " + std::to_string(options.npp)
                                                      : options.archiveFile));
    return report.Findings() ? 1 : 0;
}

}  // namespace

int RunArchiveCommand(const HostOptions& options, std::string& out) {
    if (options.clear) {
        if (!options.archiveFile.empty())
            throw UsageError("journal --clear empties a register's archive, not a file's");
        out = ClearJournal(options.npp, options.json);
        return 0;
    }
    if (options.command == "check") return Check(options, out);
    if (options.command == "journal" && options.json) {
        JournalJson journal;
        Show(options, journal, journal.text, out);
        journal.End();
        out += journal.text;
    } else if (options.command == "journal") {
        JournalTable journal;
        Show(options, journal, journal.text, out);
    } else if (options.json) {
        TapeJson tape;
        Show(options, tape, tape.text, out);
        tape.End();
        out += tape.text;
    } else if (options.htmlFile.empty()) {
        TapeText tape;
        Show(options, tape, tape.text, out);
    } else {
        TapeHtml page(options.archiveFile.empty() ? "Vestrel register " + std::to_string(options.npp)
                                                  : "Vestrel archive " + options.archiveFile);
        ArchiveReader reader(page);
        ReadArchiveOf(options, reader);
        page.End();
        WriteFile(options.htmlFile, page.html);
    }
    return 0;
}
