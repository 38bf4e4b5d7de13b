// What the readers of an archive see: the whole record lines that one moment
// of it held, oldest first, read in pieces, never all at once. The register's
// lock is held only while that moment is fixed; a trim meanwhile changes
// nothing of what is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class PlatformFileLock;

// Where a reading ended, so that a later one gives only what came after.
struct ArchiveMark {
    int64_t journalEnd = 0;
    std::string journalTail;  // the bytes just before journalEnd
    int64_t olderSize = -1;   // -1: no older part
    std::string olderTail;
};

struct ArchiveReading {
    enum class Status { Done, Missing, Failed } status = Status::Done;
    std::string reason;  // when it failed: why, as "is a link"
    ArchiveMark end;
    // The first bytes of a last line cut short, left out: a reader tells a
    // record cut by a crash from a file that holds no records.
    std::string cutShort;
};

// Gives `line` each whole line (without its "\n", empty ones too, so that lines
// can be counted) of the archive at `path`, a
// register's journal or any copy of one: the older part a trim kept apart,
// then the journal. With `since`, only the lines recorded after that reading
// ended; all there are when trims since took some away. A line cut short at
// the end, by a crash while it was written, is left out. Exceptions from
// `line` go through. It takes the archive's lock for a moment, so a process
// that holds it already reads with ReadLockedArchiveLines. Of a line longer
// than `longestLine` only its first longestLine + 1 bytes are held and given,
// so that memory stays bounded whatever the archive holds.
ArchiveReading ReadArchiveLines(std::u16string_view path,
                                const std::function<void(std::string_view)>& line,
                                const ArchiveMark* since = nullptr, size_t longestLine = SIZE_MAX);

// The same, all of it, for the holder of the archive's lock.
ArchiveReading ReadLockedArchiveLines(const PlatformFileLock& archive, std::u16string_view path,
                                      const std::function<void(std::string_view)>& line);
