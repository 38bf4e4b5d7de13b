#include "ArchiveCommands.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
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

std::u16string ArchivePathOf(const HostOptions& options) {
    return options.archiveFile.empty() ? ArchivePath(options.npp) : Utf8ToUtf16(options.archiveFile);
}

// The lines of the archive --archive names, or the register's, to the
// reader: all, or those recorded since `since`. Missing when there is no
// archive; throws when there is one that cannot be read. check tells that
// with status 2, apart from its findings.
ArchiveReading ReadLinesOf(const HostOptions& options, ArchiveReader& reader,
                           const ArchiveMark* since = nullptr) {
    int status = options.command == "check" ? 2 : 1;
    std::u16string path = ArchivePathOf(options);
    ArchiveReading reading =
        ReadArchiveLines(path, [&](std::string_view line) { reader.Read(line); }, since,
                         kLongestRecordLine);
    if (reading.status == ArchiveReading::Status::Failed)
        throw StatusError("cannot read " + Utf16ToUtf8(path) + ": it " + reading.reason, status);
    return reading;
}

// The whole archive to the reader; throws when there is none.
void ReadArchiveOf(const HostOptions& options, ArchiveReader& reader) {
    if (ReadLinesOf(options, reader).status == ArchiveReading::Status::Done) return reader.Finish();
    int status = options.command == "check" ? 2 : 1;
    if (options.archiveFile.empty())
        throw StatusError("register " + std::to_string(options.npp) + " has no archive: " +
                              Utf16ToUtf8(ArchivePathOf(options)) + " does not exist",
                          status);
    throw StatusError(options.archiveFile + " does not exist", status);
}

TapeLanguage LanguageOf(const HostOptions& options) {
    return options.englishTape ? TapeLanguage::English : TapeLanguage::Russian;
}

void ToStandardOutput(std::string_view text) { WriteText(stdout, text); }

// Each document as it is recorded, until interrupted: the archive read anew
// a few times a second, from where the last reading ended.
[[noreturn]] void Follow(const HostOptions& options) {
    TapeText tape(LanguageOf(options), [](std::string_view text) {
        WriteText(stdout, text);
        std::fflush(stdout);
    });
    ArchiveReader reader(tape);
    std::optional<ArchiveMark> mark;
    bool toldMissing = false;
    for (;;) {
        ArchiveReading reading = ReadLinesOf(options, reader, mark ? &*mark : nullptr);
        if (reading.status == ArchiveReading::Status::Done) {
            mark = std::move(reading.end);
        } else if (!toldMissing) {
            toldMissing = true;
            WriteText(stderr, "vestrel-host: waiting for " + Utf16ToUtf8(ArchivePathOf(options)) +
                                  " to be made\n");
        }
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
        TapeHtml page(LanguageOf(options), title, ToStandardOutput);
        ArchiveReader reader(page);
        ReadArchiveOf(options, reader);
        return page.End();
    }
    std::FILE* file = PlatformOpenOutputFile(Utf8ToUtf16(options.htmlFile));
    if (!file) throw HostError("cannot write " + options.htmlFile);
    bool written = true;
    try {
        TapeHtml page(LanguageOf(options), title, [&](std::string_view text) {
            written = written && std::fwrite(text.data(), 1, text.size(), file) == text.size();
        });
        ArchiveReader reader(page);
        ReadArchiveOf(options, reader);
        page.End();
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0 || !written) throw HostError("cannot write " + options.htmlFile);
}

// tape --json: every record as the model reads it, in the tape's order; a
// refused call marked by its kind.
class TapeJson : public ArchiveVisitor {
public:
    void Record(const ArchiveRecord& record, std::string_view, const Shift& shift) override {
        if (record.IsMarking()) return;
        text += any_ ? ",\n" : "[\n";
        text += record.kind == "refused" ? "{\"kind\":\"refused\"," + RefusedJson(record).substr(1)
                                         : RecordJson(record, &shift);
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
    } else if (options.json) {
        TapeJson tape;
        Show(options, tape, tape.text, out);
        tape.End();
        out += tape.text;
    } else if (options.follow) {
        Follow(options);
    } else if (options.htmlFile.empty()) {
        TapeText tape(LanguageOf(options), ToStandardOutput);
        ArchiveReader reader(tape);
        ReadArchiveOf(options, reader);
    } else {
        WritePage(options);
    }
    return 0;
}
