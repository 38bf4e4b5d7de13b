#include "ArchiveCommands.h"

#include "../driver/DocumentArchive.h"
#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "ArchiveViews.h"
#include "ClearJournal.h"
#include "HostError.h"
#include "TapeHtml.h"
#include "Tape.h"

namespace {

// The archive --archive names, or the register's; its lines go to the reader.
// check tells an archive it cannot read with status 2, apart from its findings.
void ReadArchiveOf(const HostOptions& options, ArchiveReader& reader) {
    int status = options.command == "check" ? 2 : 1;
    std::u16string path = options.archiveFile.empty() ? ArchivePath(options.npp)
                                                      : Utf8ToUtf16(options.archiveFile);
    std::string content;
    switch (PlatformReadFile(path, content)) {
        case PlatformRead::Done: return ReadArchiveText(content, reader);
        case PlatformRead::Missing:
            if (options.archiveFile.empty())
                throw StatusError("register " + std::to_string(options.npp) +
                                      " has no archive: " + Utf16ToUtf8(path) + " does not exist",
                                  status);
            throw StatusError(options.archiveFile + " does not exist", status);
        case PlatformRead::Failed: break;
    }
    throw StatusError("cannot read " + Utf16ToUtf8(path), status);
}

void WriteFile(const std::string& file, const std::string& content) {
    if (!PlatformReplaceFile(Utf8ToUtf16(file), content)) throw HostError("cannot write " + file);
}

int Check(const HostOptions& options, std::string& out) {
    CheckReport report;
    ArchiveReader reader(report);
    ReadArchiveOf(options, reader);
    if (!options.junitFile.empty()) WriteFile(options.junitFile, report.Junit(options.archiveFile.empty()
                                                                       ? "register " + std::to_string(options.npp)
                                                                       : options.archiveFile));
    out = options.json ? report.Json() : report.Text();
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
    if (options.command == "journal") {
        if (options.json) {
            JournalJson journal;
            ArchiveReader reader(journal);
            ReadArchiveOf(options, reader);
            out = journal.End();
        } else {
            JournalTable journal;
            ArchiveReader reader(journal);
            ReadArchiveOf(options, reader);
            out = std::move(journal.text);
        }
    } else if (options.htmlFile.empty()) {
        TapeText tape;
        ArchiveReader reader(tape);
        ReadArchiveOf(options, reader);
        out = std::move(tape.text);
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
