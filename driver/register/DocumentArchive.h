// The register's archive: a line of JSON per document, in the file the
// register's lock is held on (Vestrel_<n>.journal beside the state file), so
// that keeping it opens no file of its own.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "../bridge/v8abi.h"
#include "../platform/platform.h"

class StateFile;

// Past this the oldest records give way: the newest half stays.
inline constexpr int64_t kArchiveBound = int64_t{64} << 20;

// What a record says of its document besides the call's inputs.
struct ArchiveEntry {
    std::string_view kind;
    int32_t shift = 0;
    std::optional<int32_t> document;  // for the documents that are numbered
    std::string_view fiscalSign;      // empty: none
    // Of a call that a fault or a rule refused: its method, code and reason.
    std::string_view method;          // empty: none
    int32_t code = 0;
    std::string_view reason;          // UTF-8
    std::string_view rule;            // of a rule's refusal: its name
    // Of a 3.x or 4.x class: its interface revision, and of a numbered
    // document the register's data as a JSON object.
    int32_t revision = 0;             // 0: none
    std::string_view identity;        // empty: none
    // Further members of the record, as JSON, each led by a comma.
    std::string_view members;
};

// A parameter as a record keeps it: a JSON number, string, boolean or null.
std::string ArchivedValue(const V8Variant& value);

// The record's line, "\n" ended: the entry, the register of position 0, and
// positions 1 on under the given names.
std::string ArchiveLine(const ArchiveEntry& entry, std::string_view time,
                          const V8Variant* params, std::span<const std::string_view> inputs);
inline std::string ArchiveLine(const ArchiveEntry& entry, std::string_view time,
                               const V8Variant* params,
                               std::initializer_list<std::string_view> inputs) {
    return ArchiveLine(entry, time, params, std::span<const std::string_view>(inputs));
}

// Adds the line at the end of the locked archive; when it would pass the
// bound, the oldest records give way, whole lines at a time, and a record
// longer than half the bound is not kept. A line that a crash cut short goes
// first. False when the record was not kept; never throws.
bool AppendToArchive(PlatformFileLock& archive, std::string_view line,
                     int64_t bound = kArchiveBound) noexcept;

// Records what the call did in the archive that the state holds locked, after
// its counters were saved. A record that cannot be kept fails nothing.
void RecordDocument(StateFile& state, const ArchiveEntry& entry, const V8Variant* params,
                    std::span<const std::string_view> inputs) noexcept;

// Where the register's archive lives; its folder is made where missing.
std::u16string ArchivePath(int32_t registerNumber);

// Why what is at an archive's path is not used as one: "is a link", "is not a
// regular file", "cannot be read".
std::string ArchiveRefusal(PlatformEntry found);

// Where the older part of the archive at `archive` is kept apart.
std::u16string OlderArchivePath(std::u16string_view archive);

// The end of the last whole line of the file's first `size` bytes; -1 when it
// cannot be read.
int64_t EndOfWholeLines(const PlatformFile& file, int64_t size);

// Empties the register's archive under its lock: the count of records it
// held, or why it cannot be emptied.
struct ArchiveCleared {
    bool done = false;
    int64_t records = 0;
    std::string reason;
};
ArchiveCleared ClearArchive(int32_t registerNumber);
