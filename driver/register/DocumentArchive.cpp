#include "DocumentArchive.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../bridge/v8napi.h"
#include "../platform/unicode.h"
#include "ArchiveSnapshot.h"
#include "JsonText.h"
#include "LibraryText.h"
#include "RegisterFiles.h"
#include "StateStore.h"

namespace {

// Looking back for the end of the last whole line goes in steps of this.
constexpr int64_t kLookBack = 64 * 1024;
// The older part is written in pieces of this size.
constexpr int64_t kPiece = int64_t{1} << 20;

// A lone surrogate has no UTF-8 form: it becomes the replacement character.
std::string WideToUtf8(std::u16string_view text) {
    std::u16string whole(text);
    for (size_t i = 0; i < whole.size(); ++i) {
        char16_t c = whole[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < whole.size() && whole[i + 1] >= 0xDC00 && whole[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            whole[i] = 0xFFFD;
    }
    return Utf16ToUtf8(whole);
}

// The shortest text that reads back as the same number. The host may have set
// a locale whose decimal point is no full stop.
std::string JsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    std::string number;
    for (const char* c = text; *c; ++c) {
        bool plain = (*c >= '0' && *c <= '9') || *c == '-' || *c == '+' || *c == 'e';
        if (plain) number += *c;
        else if (number.empty() || number.back() != '.') number += '.';
    }
    return number;
}

}  // namespace

std::string ArchivedValue(const V8Variant& v) {
    switch (V8TypeOf(v)) {
        case VTYPE_I2: return std::to_string(v.shortVal);
        case VTYPE_I4: return std::to_string(v.lVal);
        case VTYPE_UI1: return std::to_string(v.ui8Val);
        case VTYPE_UI4:
        case VTYPE_UINT: return std::to_string(v.ulVal);
        case VTYPE_R4: return JsonNumber(v.fltVal);
        case VTYPE_R8: return JsonNumber(v.dblVal);
        case VTYPE_BOOL: return v.bVal ? "true" : "false";
        case VTYPE_PSTR: return JsonQuoted(FromLibraryDocument(V8ReadAString(v)));
        case VTYPE_PWSTR:
            return JsonQuoted(v.pwstrVal ? WideToUtf8(std::u16string_view(v.pwstrVal, v.wstrLen))
                                         : std::string());
        default: return "null";
    }
}

namespace {

// Cuts a line that a crash left unfinished; size is the archive's size before
// and after. Where all is well, one byte is read.
bool DropUnfinishedLine(PlatformFileLock& archive, int64_t& size) {
    int64_t whole = EndOfWholeLines(archive, size);
    if (whole < 0 || (whole != size && !archive.Cut(whole))) return false;
    size = whole;
    return true;
}

// The trim. The journal, which is the register's lock file, can only grow and
// be cut; it is never renamed, replaced or moved. Past half the bound its whole
// content goes to the older part, Vestrel_<n>.journal.1, put in place in one
// step (a new file, made durable, renamed over the old one), and only then is
// the journal emptied. Readers join the two. Where a kill or a failed write
// leaves them:
// - before the rename: the old older part and the whole journal, every record;
//   a temporary file left over is no part of the archive;
// - after the rename, before the journal is cut: the older part is a copy of
//   the journal's start, which the readers see and read once; the next trim
//   makes the older part the whole journal again;
// - after the cut: the older part alone, the newest records, in order.
// A failed write changes neither file. The journal goes no further than the
// bound, the older part no further than half of it, once past an archive
// kept whole in the journal alone.
bool MoveToOlder(PlatformFileLock& archive, int64_t& size) {
    std::u16string older = OlderArchivePath(archive.Path());
    PlatformEntry there = PlatformEntryAt(older);
    if (there != PlatformEntry::Missing && there != PlatformEntry::File) return false;
    PlatformReplacement copy(older);
    std::string piece;
    for (int64_t at = 0; at < size; at += static_cast<int64_t>(piece.size())) {
        size_t count = size - at > kPiece ? static_cast<size_t>(kPiece) : static_cast<size_t>(size - at);
        if (!archive.Read(at, count, piece) || piece.empty() || !copy.Write(piece)) return false;
    }
    if (!copy.Commit() || !archive.Cut(0)) return false;
    size = 0;
    return true;
}

}  // namespace

int64_t EndOfWholeLines(const PlatformFile& file, int64_t size) {
    if (size < 0) return -1;
    std::string tail;
    for (int64_t end = size, step = 1; end > 0; end -= step, step = kLookBack) {
        int64_t from = end > step ? end - step : 0;
        step = end - from;
        if (!file.Read(from, static_cast<size_t>(step), tail)) return -1;
        size_t lineEnd = tail.rfind('\n');
        if (lineEnd != std::string::npos) return from + static_cast<int64_t>(lineEnd) + 1;
    }
    return 0;
}

std::string ArchiveLine(const ArchiveEntry& entry, std::string_view time,
                          const V8Variant* params, std::span<const std::string_view> inputs) {
    std::string line = "{\"kind\":" + JsonQuoted(entry.kind) +
                       ",\"register\":" + std::to_string(V8ReadInt(params[0])) +
                       ",\"time\":" + JsonQuoted(time) + ",\"shift\":" + std::to_string(entry.shift);
    if (entry.document) line += ",\"doc\":" + std::to_string(*entry.document);
    if (!entry.fiscalSign.empty()) line += ",\"fiscalSign\":" + JsonQuoted(entry.fiscalSign);
    if (!entry.method.empty())
        line += ",\"method\":" + JsonQuoted(entry.method) + ",\"code\":" +
                std::to_string(entry.code) + ",\"reason\":" + JsonQuoted(entry.reason);
    if (!entry.rule.empty()) line += ",\"rule\":" + JsonQuoted(entry.rule);
    if (entry.revision != 0) line += ",\"revision\":" + std::to_string(entry.revision);
    if (!entry.identity.empty()) line += ",\"identity\":" + std::string(entry.identity);
    line += entry.members;
    line += ",\"input\":{";
    int position = 1;
    for (std::string_view name : inputs) {
        if (position > 1) line += ',';
        line += JsonQuoted(name) + ':' + ArchivedValue(params[position++]);
    }
    line += "}}\n";
    return line;
}

bool AppendToArchive(PlatformFileLock& archive, std::string_view line, int64_t bound) noexcept {
    try {
        auto length = static_cast<int64_t>(line.size());
        if (length > bound / 2) return false;
        // Nothing goes through a link, nor into what is not a file of its own.
        if (archive.Found() != PlatformEntry::File) return false;
        int64_t size = archive.Size();
        if (size < 0 || !DropUnfinishedLine(archive, size)) return false;
        // A trim that fails loses nothing: the record is kept while it fits.
        if (size + length > bound / 2 && !MoveToOlder(archive, size) && size + length > bound)
            return false;
        return archive.Append(line);
    } catch (...) {
        return false;
    }
}

void RecordDocument(StateFile& state, const ArchiveEntry& entry, const V8Variant* params,
                    std::span<const std::string_view> inputs) noexcept {
    try {
        AppendToArchive(state.Archive(), ArchiveLine(entry, PlatformLocalTime(), params, inputs));
    } catch (...) {
        // The document is made all the same.
    }
}

std::u16string ArchivePath(int32_t registerNumber) {
    return RegisterFilePath(RegisterFolder(), RegisterNumberText(registerNumber), u"journal");
}

std::string ArchiveRefusal(PlatformEntry found) {
    switch (found) {
        case PlatformEntry::Link: return "is a link";
        case PlatformEntry::Other: return "is not a regular file";
        default: return "cannot be read";
    }
}

std::u16string OlderArchivePath(std::u16string_view archive) {
    return std::u16string(archive) + u".1";
}

ArchiveCleared ClearArchive(int32_t registerNumber) {
    ArchiveCleared cleared;
    std::u16string path = ArchivePath(registerNumber);
    if (PlatformEntryAt(path) == PlatformEntry::Missing) {
        cleared.done = true;
        return cleared;
    }
    PlatformFileLock archive(path);
    if (!archive.Held() || archive.Found() != PlatformEntry::File) {
        cleared.reason = ArchiveRefusal(archive.Found());
        return cleared;
    }
    ArchiveReading held = ReadLockedArchiveLines(archive, path, [&](std::string_view line) { cleared.records += !line.empty(); });
    if (held.status != ArchiveReading::Status::Done) {
        cleared.reason = held.reason;
        return cleared;
    }
    // The older part goes first, as at a trim, so that a reader meanwhile sees
    // that the journal's bytes are no longer the ones it began with.
    if (!PlatformReplaceFile(OlderArchivePath(path), "") || !archive.Cut(0)) {
        cleared.reason = "cannot be emptied";
        return cleared;
    }
    cleared.done = true;
    return cleared;
}
