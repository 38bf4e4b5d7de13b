#include "ArchiveSnapshot.h"

#include <algorithm>
#include <memory>

#include "../platform/platform.h"
#include "DocumentArchive.h"

namespace {

// Read in pieces of this size.
constexpr size_t kPiece = size_t{1} << 20;
// A moment is known again by this many of the bytes before its end.
constexpr int64_t kTailBytes = 64;

ArchiveReading Failed(std::string reason) {
    ArchiveReading reading;
    reading.status = ArchiveReading::Status::Failed;
    reading.reason = std::move(reason);
    return reading;
}

// Hands on whole lines, however the bytes come in pieces; of a line longer
// than `longest` only its start, longest + 1 bytes, is held.
class LineSplitter {
public:
    LineSplitter(const std::function<void(std::string_view)>& sink, size_t longest)
        : sink_(sink), longest_(longest), held_(longest == SIZE_MAX ? longest : longest + 1) {}

    void Add(std::string_view bytes) {
        for (size_t end; (end = bytes.find('\n')) != std::string_view::npos; bytes.remove_prefix(end + 1)) {
            if (pending_.empty() && end <= longest_) {
                sink_(bytes.substr(0, end));
                continue;
            }
            Hold(bytes.substr(0, end));
            sink_(pending_);
            pending_.clear();
        }
        Hold(bytes);
    }
    // What is left at the end of a file was cut short.
    void EndOfFile() { pending_.clear(); }

private:
    void Hold(std::string_view bytes) {
        size_t room = pending_.size() >= held_ ? 0 : held_ - pending_.size();
        pending_.append(bytes.substr(0, room));
    }

    const std::function<void(std::string_view)>& sink_;
    size_t longest_;
    size_t held_;  // the most bytes of a line held
    std::string pending_;
};

// The journal as it was at the moment, up to the moment's end. Its bytes change
// only when a trim or a clear cuts it, and either first puts a new older part
// in place: while the older part is the moment's, the bytes read are the
// moment's. After a trim they are read from the older part it made, which is
// the journal as it was then.
class MomentJournal {
public:
    MomentJournal(const PlatformFile& journal, std::u16string olderPath, const PlatformFile* older,
                  int64_t end, std::string tail)
        : journal_(journal), olderPath_(std::move(olderPath)), older_(older), end_(end),
          tail_(std::move(tail)) {}

    // False when the bytes are gone: trimmed twice, or cleared, since the moment.
    bool Read(int64_t at, size_t count, std::string& bytes) {
        if (moved_) return moved_->Read(at, count, bytes);
        if (!journal_.Read(at, count, bytes)) return false;
        bool olderAsItWas = older_ ? older_->IsAt(olderPath_)
                                   : PlatformEntryAt(olderPath_) == PlatformEntry::Missing;
        if (olderAsItWas) return true;
        moved_ = std::make_unique<PlatformFile>(olderPath_);
        std::string tail;
        if (!moved_->IsOpen() || moved_->Size() < end_ || !TailBefore(*moved_, end_, tail) ||
            tail != tail_)
            return false;
        return moved_->Read(at, count, bytes);
    }

    int64_t End() const { return end_; }
    const std::string& Tail() const { return tail_; }

    static bool TailBefore(const PlatformFile& file, int64_t end, std::string& tail) {
        int64_t from = end > kTailBytes ? end - kTailBytes : 0;
        return file.Read(from, static_cast<size_t>(end - from), tail);
    }

private:
    const PlatformFile& journal_;
    std::u16string olderPath_;
    const PlatformFile* older_;
    int64_t end_;
    std::string tail_;
    std::unique_ptr<PlatformFile> moved_;
};

bool SendFile(const PlatformFile& file, int64_t from, int64_t to, LineSplitter& lines) {
    std::string piece;
    for (int64_t at = from; at < to; at += static_cast<int64_t>(piece.size())) {
        size_t count = to - at > static_cast<int64_t>(kPiece) ? kPiece : static_cast<size_t>(to - at);
        if (!file.Read(at, count, piece) || piece.empty()) return false;
        lines.Add(piece);
    }
    lines.EndOfFile();
    return true;
}

bool SendJournal(MomentJournal& journal, int64_t from, LineSplitter& lines) {
    std::string piece;
    for (int64_t at = from; at < journal.End(); at += static_cast<int64_t>(piece.size())) {
        int64_t left = journal.End() - at;
        size_t count = left > static_cast<int64_t>(kPiece) ? kPiece : static_cast<size_t>(left);
        if (!journal.Read(at, count, piece) || piece.empty()) return false;
        lines.Add(piece);
    }
    lines.EndOfFile();
    return true;
}

// A trim killed after its older part was in place, before the journal was
// emptied, leaves the older part a copy of the journal's start.
bool OlderRepeatsJournal(const PlatformFile& older, int64_t olderSize, MomentJournal& journal) {
    if (olderSize <= 0 || olderSize > journal.End()) return false;
    std::string mine, theirs;
    for (int64_t at = 0; at < olderSize; at += static_cast<int64_t>(mine.size())) {
        int64_t left = olderSize - at;
        size_t count = left > static_cast<int64_t>(kPiece) ? kPiece : static_cast<size_t>(left);
        if (!older.Read(at, count, mine) || !journal.Read(at, count, theirs) || mine.empty() ||
            mine != theirs)
            return false;
    }
    return true;
}

// The moment: the journal's whole lines and the older part then in place;
// taken under the archive's lock.
struct Moment {
    std::unique_ptr<PlatformFile> older;
    int64_t olderSize = -1;
    int64_t end = -1;
    std::string tail, olderTail;
    std::string cutShort;
    std::string failure;
};

Moment Fix(const PlatformFile& journal, const std::u16string& olderPath) {
    Moment moment;
    moment.older = std::make_unique<PlatformFile>(olderPath);
    if (!moment.older->IsOpen()) {
        if (moment.older->Found() != PlatformEntry::Missing) {
            moment.failure = "has an older part that " + ArchiveRefusal(moment.older->Found());
            return moment;
        }
        moment.older.reset();
    }
    int64_t size = journal.Size();
    moment.end = EndOfWholeLines(journal, size);
    if (moment.end < 0 || !MomentJournal::TailBefore(journal, moment.end, moment.tail))
        moment.failure = "cannot be read";
    else if (size > moment.end)
        journal.Read(moment.end, static_cast<size_t>(std::min<int64_t>(size - moment.end, kTailBytes)),
                     moment.cutShort);
    if (moment.older) {
        moment.olderSize = moment.older->Size();
        if (moment.olderSize < 0 ||
            !MomentJournal::TailBefore(*moment.older, moment.olderSize, moment.olderTail))
            moment.failure = "has an older part that cannot be read";
    }
    return moment;
}

ArchiveReading Send(const PlatformFile& journal, const std::u16string& olderPath, Moment& fixed,
                    const std::function<void(std::string_view)>& line, const ArchiveMark* since,
                    size_t longest) {
    if (!fixed.failure.empty()) return Failed(fixed.failure);
    ArchiveReading reading;
    reading.end = {fixed.end, fixed.tail, fixed.olderSize, fixed.olderTail};
    reading.cutShort = fixed.cutShort;
    const PlatformFile* older = fixed.older.get();
    MomentJournal moment(journal, olderPath, older, fixed.end, fixed.tail);
    LineSplitter lines(line, longest);
    const char* gone = "changed too much while it was read: read it again";

    if (since) {
        std::string seen;
        bool sameOlder = since->olderSize == fixed.olderSize && since->olderTail == fixed.olderTail;
        // A trim killed before its cut, as a full reading finds it: the older
        // part repeats the journal, which holds the whole archive still.
        bool repeats = !sameOlder && older && OlderRepeatsJournal(*older, fixed.olderSize, moment);
        // Nothing trimmed since: what follows in the journal.
        if ((sameOlder || repeats) && since->journalEnd <= fixed.end &&
            moment.Read(since->journalEnd - static_cast<int64_t>(since->journalTail.size()),
                        since->journalTail.size(), seen) &&
            seen == since->journalTail) {
            if (!SendJournal(moment, since->journalEnd, lines)) return Failed(gone);
            return reading;
        }
        // One trim since: the older part it made holds the journal then.
        if (!sameOlder && !repeats && older && fixed.olderSize >= since->journalEnd &&
            MomentJournal::TailBefore(*older, since->journalEnd, seen) && seen == since->journalTail) {
            if (!SendFile(*older, since->journalEnd, fixed.olderSize, lines) ||
                !SendJournal(moment, 0, lines))
                return Failed(gone);
            return reading;
        }
    }
    if (older && !OlderRepeatsJournal(*older, fixed.olderSize, moment) &&
        !SendFile(*older, 0, fixed.olderSize, lines))
        return Failed("has an older part that cannot be read");
    if (!SendJournal(moment, 0, lines)) return Failed(gone);
    return reading;
}

}  // namespace

ArchiveReading ReadArchiveLines(std::u16string_view path,
                                const std::function<void(std::string_view)>& line,
                                const ArchiveMark* since, size_t longestLine) {
    const std::u16string olderPath = OlderArchivePath(path);
    PlatformFile journal(path);
    if (!journal.IsOpen()) {
        if (journal.Found() != PlatformEntry::Missing) return Failed(ArchiveRefusal(journal.Found()));
        ArchiveReading missing;
        missing.status = ArchiveReading::Status::Missing;
        return missing;
    }
    Moment moment;
    {
        PlatformFileLock lock(path, PlatformFileLock::Access::Read);
        if (!lock.Held()) return Failed(ArchiveRefusal(lock.Found()));
        moment = Fix(journal, olderPath);
    }
    return Send(journal, olderPath, moment, line, since, longestLine);
}

ArchiveReading ReadLockedArchiveLines(const PlatformFileLock& archive, std::u16string_view path,
                                      const std::function<void(std::string_view)>& line) {
    const std::u16string olderPath = OlderArchivePath(path);
    Moment moment = Fix(archive, olderPath);
    return Send(archive, olderPath, moment, line, nullptr, SIZE_MAX);
}
