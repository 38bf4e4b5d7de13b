#include "ArchiveCommands.h"

#include "../driver/ArchiveSnapshot.h"
#include "../driver/DocumentArchive.h"
#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "ArchiveViews.h"
#include "ClearJournal.h"
#include "HostError.h"
#include "TapeHtml.h"
#include "Tape.h"

namespace {

Archive LoadArchive(int32_t number) {
    std::u16string path = ArchivePath(number);
    std::string content;
    ArchiveReading reading = ReadArchiveLines(path, [&](std::string_view line) {
        content.append(line);
        content += '\n';
    });
    switch (reading.status) {
        case ArchiveReading::Status::Done: return ReadArchive(content);
        case ArchiveReading::Status::Missing:
            throw HostError("register " + std::to_string(number) + " has no archive: " +
                            Utf16ToUtf8(path) + " does not exist");
        case ArchiveReading::Status::Failed: break;
    }
    throw HostError("cannot read " + Utf16ToUtf8(path) + ": it " + reading.reason);
}

}  // namespace

int RunArchiveCommand(const HostOptions& options, std::string& out) {
    int32_t number = options.npp;
    if (options.clear) {
        out = ClearJournal(number, options.json);
        return 0;
    }
    Archive archive = LoadArchive(number);
    if (options.command == "journal") {
        out = options.json ? JournalJson(archive) : JournalTable(archive);
    } else if (options.command == "check") {
        out = FindingsText(archive);
        return out.empty() ? 0 : 1;
    } else if (options.htmlFile.empty()) {
        out = TapeText(archive);
    } else {
        std::string page = TapeHtml(archive, "Vestrel register " + std::to_string(number));
        if (!PlatformReplaceFile(Utf8ToUtf16(options.htmlFile), page))
            throw HostError("cannot write " + options.htmlFile);
    }
    return 0;
}
