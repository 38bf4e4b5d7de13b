#include "ArchiveCommands.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "ArchiveSelection.h"
#include "ArchiveViews.h"
#include "ClearJournal.h"
#include "HostError.h"
#include "RecordJson.h"
#include "TapeHtml.h"
#include "Tape.h"
#include "Terminal.h"

namespace {

std::u16string ArchivePathOf(const HostOptions& options) {
    return options.archiveFile.empty() ? ArchivePath(options.npp) : Utf8ToUtf16(options.archiveFile);
}

std::string ArchiveName(const HostOptions& options) {
    return options.archiveFile.empty() ? Utf16ToUtf8(ArchivePath(options.npp)) : options.archiveFile;
}

// How a line's start shows in a message: printable ASCII (\" and \\ escaped),
// else \xNN.
std::string Shown(std::string_view line) {
    constexpr size_t kShown = 24;
    std::string out;
    for (unsigned char c : line.substr(0, kShown)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        }
    }
    return "\"" + out + (line.size() > kShown ? "...\"" : "\"");
}

[[noreturn]] void NotAnArchive(const HostOptions& options, int64_t line, std::string_view text,
                               std::string_view why) {
    throw StatusError("not an archive: " + ArchiveName(options) + " line " + std::to_string(line) +
                          ": " + Shown(text) + " " + std::string(why),
                      2);
}

// The lines of the archive --archive names, or the register's, to the reader:
// all, or those recorded since `since`; `lines` counts them on. Missing when
// there is no archive; throws when there is one that cannot be read (check:
// status 2, apart from its findings), and with status 2 at a line that holds
// no record, but for a record's start that a crash left at the end.
ArchiveReading ReadLinesOf(const HostOptions& options, ArchiveReader& reader, int64_t& lines,
                           const ArchiveMark* since = nullptr) {
    std::u16string path = ArchivePathOf(options);
    ArchiveReading reading = ReadArchiveLines(
        path,
        [&](std::string_view line) {
            ++lines;
            if (!reader.Read(line)) NotAnArchive(options, lines, line, "is no record of an archive");
        },
        since, kLongestRecordLine);
    if (reading.status == ArchiveReading::Status::Failed)
        throw StatusError("cannot read " + Utf16ToUtf8(path) + ": it " + reading.reason,
                          options.command == "check" ? 2 : 1);
    if (!reading.cutShort.empty() && reading.cutShort[0] != '{')
        NotAnArchive(options, lines + 1, reading.cutShort, "is no record of an archive");
    return reading;
}

[[noreturn]] void NoArchive(const HostOptions& options) {
    int status = options.command == "check" ? 2 : 1;
    if (options.archiveFile.empty())
        throw StatusError("register " + std::to_string(options.npp) + " has no archive: " +
                              ArchiveName(options) + " does not exist",
                          status);
    throw StatusError(options.archiveFile + " does not exist", status);
}

ArchiveFilter FilterOf(const HostOptions& options) {
    return {options.document, options.shift, options.last};
}

// The whole archive to the reader; throws when there is none.
void ReadArchiveOf(const HostOptions& options, ArchiveReader& reader) {
    int64_t lines = 0;
    if (ReadLinesOf(options, reader, lines).status != ArchiveReading::Status::Done) NoArchive(options);
    reader.Finish();
}

// How many of the records --doc and --shift take go before the --last ones.
int64_t SkippedForLast(const HostOptions& options) {
    if (!options.last) return 0;
    struct Nothing : ArchiveVisitor {
        void Record(const ArchiveRecord&, std::string_view, const Shift&) override {}
    } nothing;
    ArchiveFilter takes = FilterOf(options);
    takes.last.reset();
    Selection counting(nothing, takes, nullptr);
    ArchiveReader reader(counting);
    ReadArchiveOf(options, reader);
    return counting.Taken() > *options.last ? counting.Taken() - *options.last : 0;
}

// --doc or --shift that takes nothing is told, not shown as an empty archive.
void CheckTaken(const HostOptions& options, const Selection& selection) {
    if (selection.Taken() > 0 || (!options.document && !options.shift)) return;
    std::string what = options.document ? "document " + std::to_string(*options.document)
                                        : "shift " + std::to_string(*options.shift);
    if (options.document && options.shift) what += " in shift " + std::to_string(*options.shift);
    throw StatusError(ArchiveName(options) + " has no " + what,
                      options.command == "check" ? 2 : 1);
}

// The archive's part the options choose, to the view; its output through the
// gate when there is one. Gives the count of documents that wait for the
// operator at the archive's end.
size_t ReadSelected(const HostOptions& options, ArchiveVisitor& view, OutputGate* gate) {
    Selection selection(view, FilterOf(options), gate, SkippedForLast(options));
    ArchiveReader reader(selection);
    ReadArchiveOf(options, reader);
    CheckTaken(options, selection);
    return reader.UnconfirmedDocuments();
}

TapeLanguage LanguageOf(const HostOptions& options) {
    return options.englishTape ? TapeLanguage::English : TapeLanguage::Russian;
}

// The standard output in pieces of some size: a write of each slip costs more
// than laying it out. What is held goes out at the end, and as a failure
// unwinds, before the failure is told.
class PiecedOutput {
public:
    PiecedOutput() = default;
    PiecedOutput(const PiecedOutput&) = delete;
    PiecedOutput& operator=(const PiecedOutput&) = delete;
    ~PiecedOutput() {
        try {
            Flush();
        } catch (...) {
        }
    }

    void Write(std::string_view text) {
        held_ += text;
        if (held_.size() >= kPiece) Flush();
    }

private:
    static constexpr size_t kPiece = 64 * 1024;

    void Flush() {
        if (!held_.empty()) WriteText(stdout, held_);
        held_.clear();
    }

    std::string held_;
};

void Flushed(std::string_view text) {
    WriteText(stdout, text);
    std::fflush(stdout);
}

// tape --follow --json: a document a line.
class FollowJson : public ArchiveVisitor {
public:
    explicit FollowJson(OutputGate& out) : out_(out) {}
    void Record(const ArchiveRecord& record, std::string_view, const Shift& shift) override {
        out_.Write(DocumentJson(record, &shift) + "\n");
    }

private:
    OutputGate& out_;
};

// Each document as it is recorded, until interrupted: the archive read anew
// a few times a second, from where the last reading ended. With --new what
// the archive held at the start is read, for the shift's figures, not shown.
[[noreturn]] void Follow(const HostOptions& options) {
    OutputGate gate(Flushed);
    TapeText tape(LanguageOf(options), [&](std::string_view text) { gate.Write(text); });
    FollowJson json(gate);
    int64_t skip = options.last ? SkippedForLast(options) : 0;
    Selection selection(options.json ? static_cast<ArchiveVisitor&>(json) : tape, FilterOf(options),
                        &gate, skip);
    if (options.newOnly) selection.Hide();
    ArchiveReader reader(selection);
    std::optional<ArchiveMark> mark;
    bool toldMissing = false, shown = false;
    int64_t lines = 0;
    for (;;) {
        ArchiveReading reading = ReadLinesOf(options, reader, lines, mark ? &*mark : nullptr);
        if (reading.status == ArchiveReading::Status::Done) {
            mark = std::move(reading.end);
        } else if (!toldMissing) {
            toldMissing = true;
            WriteText(stderr, "vestrel-host: waiting for " + ArchiveName(options) + " to be made\n");
        }
        if (options.newOnly && !shown)
            WriteText(stderr, "vestrel-host: following " + ArchiveName(options) +
                                  ": what is recorded from now on\n");
        shown = true;
        selection.Show();
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

// The page, to the standard output for "-", else into the file as it is laid.
void WritePage(const HostOptions& options) {
    std::string title = options.archiveFile.empty()
                            ? (options.englishTape ? "Vestrel register " : "Vestrel, касса ") +
                                  std::to_string(options.npp)
                            : "Vestrel: " + options.archiveFile.substr(
                                                  options.archiveFile.find_last_of("/\\") + 1);
    if (options.htmlFile == "-") {
        PiecedOutput output;
        OutputGate gate([&](std::string_view text) { output.Write(text); });
        TapeHtml page(LanguageOf(options), title, [&](std::string_view text) { gate.Write(text); });
        ReadSelected(options, page, &gate);
        return page.End();
    }
    std::FILE* file = PlatformOpenOutputFile(Utf8ToUtf16(options.htmlFile));
    if (!file) throw HostError("cannot write " + options.htmlFile + ": " + PlatformLastErrorText());
    bool written = true;
    try {
        OutputGate gate([&](std::string_view text) {
            written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        });
        TapeHtml page(LanguageOf(options), title, [&](std::string_view text) { gate.Write(text); });
        ReadSelected(options, page, &gate);
        page.End();
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0 || !written) throw HostError("cannot write " + options.htmlFile);
}

// tape --json: every record as the model reads it, in the tape's order.
class TapeJson : public ArchiveVisitor {
public:
    void Record(const ArchiveRecord& record, std::string_view, const Shift& shift) override {
        if (record.IsMarking()) return;
        text += (any_ ? ",\n" : "[\n") + DocumentJson(record, &shift);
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

// Reads the archive into the view, written out as it goes; its last piece into
// `out`. Gives the count of documents that wait for the operator at the end.
size_t Show(const HostOptions& options, ArchiveVisitor& view, std::string& text, std::string& out) {
    WrittenAsRead written(view, text);
    size_t unconfirmed = ReadSelected(options, written, nullptr);
    out = std::move(text);
    text.clear();
    return unconfirmed;
}

// Replaces the report; status 2 with the system's reason when it cannot.
void WriteReport(const std::string& file, const std::string& content) {
    if (!PlatformReplaceFile(Utf8ToUtf16(file), content))
        throw StatusError("cannot write " + file + ": " + PlatformLastErrorText(), 2);
}

std::string SuiteName(const HostOptions& options) {
    return options.archiveFile.empty() ? "register " + std::to_string(options.npp)
                                       : options.archiveFile;
}

int Check(const HostOptions& options, std::string& out) {
    CheckReport report(options.json, !options.junitFile.empty(), !options.allowRefused);
    size_t unconfirmed = 0;
    try {
        unconfirmed = Show(options, report, report.text, out);
    } catch (const StatusError& error) {
        // A report that cannot say what it says: one error, never an old report.
        if (!options.junitFile.empty() && error.status == 2) {
            if (!PlatformReplaceFile(Utf8ToUtf16(options.junitFile), JunitError(SuiteName(options), error.what())))
                PlatformRemoveFile(Utf8ToUtf16(options.junitFile));
        }
        throw;
    }
    report.End(unconfirmed);
    out += report.text;
    if (!options.junitFile.empty()) WriteReport(options.junitFile, report.Junit(SuiteName(options)));
    if (report.Unread()) return 2;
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
    } else if (options.follow) {
        Follow(options);
    } else if (options.json) {
        TapeJson tape;
        Show(options, tape, tape.text, out);
        tape.End();
        out += tape.text;
    } else if (options.htmlFile.empty()) {
        PiecedOutput output;
        OutputGate gate([&](std::string_view text) { output.Write(text); });
        TapeText tape(LanguageOf(options), [&](std::string_view text) { gate.Write(text); });
        ReadSelected(options, tape, &gate);
    } else {
        WritePage(options);
    }
    return 0;
}
