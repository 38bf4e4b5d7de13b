// Files and folders on POSIX systems; paths go to the system as UTF-8.
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_faults.h"
#include "platform.h"
#include "unicode.h"

namespace {

std::string Native(std::u16string_view path) { return Utf16ToUtf8(path); }

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes a rename in the folder durable; `replaced` names the file renamed.
bool SyncFolderOf(const std::string& path, std::u16string_view replaced) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool synced = !IoFaultAt(IoStep::FolderFlush, replaced) && fsync(fd) == 0;
    close(fd);
    return synced;
}

constexpr int64_t kNanoseconds = 1000000000;

int64_t ModifiedOf(const struct stat& info) {
    return int64_t{info.st_mtim.tv_sec} * kNanoseconds + info.st_mtim.tv_nsec;
}

std::optional<PlatformFileStamp> StampOf(const struct stat& info) {
    if (!S_ISREG(info.st_mode) || ModifiedOf(info) % 1000000 == 0) return std::nullopt;
    return PlatformFileStamp{static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                             static_cast<int64_t>(info.st_size), ModifiedOf(info)};
}

// Where a replacement puts the new content: the path itself, or the file a
// link there leads to, so that a linked file stays one file. Empty when
// something other than a regular file is there, or a link leads nowhere.
std::string ReplacedFile(const std::string& path, bool& exists, int64_t& modified) {
    struct stat info;
    exists = lstat(path.c_str(), &info) == 0;
    if (!exists) return path;
    modified = ModifiedOf(info);
    std::string target = path;
    if (S_ISLNK(info.st_mode)) {
        char* real = realpath(path.c_str(), nullptr);
        if (real == nullptr) return {};
        target = real;
        std::free(real);
        if (stat(target.c_str(), &info) != 0) return {};
        modified = ModifiedOf(info);
    }
    return S_ISREG(info.st_mode) ? target : std::string();
}

// Each missing folder on the path; what cannot be made shows up as a refused
// write later.
void CreateFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) return;
    }
}

// A replacement's time: now, but at least a microsecond (which every file
// system with fine times keeps, and Windows' 100 ns too) past the file it
// replaces, and never a whole millisecond.
bool StampLater(int fd, int64_t replaced) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    int64_t time = int64_t{now.tv_sec} * kNanoseconds + now.tv_nsec;
    time -= time % 1000;
    if (time <= replaced) time = replaced - replaced % 1000 + 1000;
    if (time % 1000000 == 0) time += 1000;
    struct timespec times[2] = {{0, UTIME_OMIT}, {time / kNanoseconds, time % kNanoseconds}};
    return futimens(fd, times) == 0;
}

// The byte that the Windows builds lock (LockFileEx at 2^62), which wine takes
// as a POSIX record lock: locking it too makes the Linux build and the Windows
// builds under wine exclude each other. An open file description's lock, as
// flock's, belongs to the open file, not to the process, so no other close of
// the file in this process drops it.
bool RecordLock(int fd, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = off_t{1} << 62;
    range.l_len = 1;
    int done;
    do {
        done = fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &range);
    } while (done != 0 && errno == EINTR);
    return done == 0;
}

}  // namespace

std::optional<PlatformFileStamp> PlatformStampOf(std::u16string_view path) {
    struct stat info;
    if (stat(Native(path).c_str(), &info) != 0) return std::nullopt;
    return StampOf(info);
}

std::u16string PlatformAppDataFolder() {
    // A relative folder would be one under wherever the process happens to be:
    // the XDG rules ignore it, and so does this.
    auto absolute = [](std::u16string folder) {
        return folder.starts_with(u'/') ? folder : std::u16string();
    };
    std::u16string folder = absolute(PlatformGetEnv(u"APPDATA"));
    if (!folder.empty()) return folder;
    folder = absolute(PlatformGetEnv(u"XDG_DATA_HOME"));
    if (folder.empty()) {
        std::u16string home = absolute(PlatformGetEnv(u"HOME"));
        if (home.empty()) return {};
        folder = home + u"/.local/share";
    }
    // A fresh account may lack it; the XDG rules have it made, private to the user.
    CreateFolders(Native(folder));
    return folder;
}

bool PlatformFolderExists(std::u16string_view path) {
    struct stat info;
    return stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PlatformCreateFolder(std::u16string_view path) {
    return mkdir(Native(path).c_str(), 0777) == 0;
}

bool PlatformFileExists(std::u16string_view path) {
    struct stat info;
    return stat(Native(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

PlatformRead PlatformReadFile(std::u16string_view path, std::string& content,
                              std::optional<PlatformFileStamp>* stamp) {
    // Not blocking on a FIFO, nor taking a terminal: either is then refused, as
    // anything not a file is.
    int fd = open(Native(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? PlatformRead::Missing : PlatformRead::Failed;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return PlatformRead::Failed;
    }
    if (stamp) *stamp = StampOf(info);
    content.clear();
    char buffer[4096];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            close(fd);
            return PlatformRead::Failed;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return PlatformRead::Done;
}

PlatformReplacement::PlatformReplacement(std::u16string_view path) : path_(path) {
    std::string target = ReplacedFile(Native(path), existed_, replacedTime_);
    failed_ = target.empty();
    if (failed_) return;
    target_ = Utf8ToUtf16(target);
    // Whatever is at the temporary path (a leftover, a planted link) is removed,
    // never written through; what cannot be removed, a folder, refuses the write.
    std::string temporary = target + ".tmp";
    unlink(temporary.c_str());
    temporary_ = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    failed_ = temporary_ == -1;
}

PlatformReplacement::~PlatformReplacement() {
    if (temporary_ == -1) return;
    close(static_cast<int>(temporary_));
    unlink((Native(target_) + ".tmp").c_str());
}

bool PlatformReplacement::Write(std::string_view bytes) {
    if (!failed_ && (IoFaultAt(IoStep::Write, path_) || !WriteAll(static_cast<int>(temporary_), bytes)))
        failed_ = true;
    return !failed_;
}

bool PlatformReplacement::Commit(std::optional<PlatformFileStamp>* made) {
    if (temporary_ == -1) return false;
    int fd = static_cast<int>(temporary_);
    temporary_ = -1;
    std::string target = Native(target_), temporary = target + ".tmp";
    // Stamped before the flush, so that the time is as durable as the content.
    struct stat info;
    bool stamped = !failed_ && StampLater(fd, replacedTime_) && fstat(fd, &info) == 0;
    bool written = !failed_ && !IoFaultAt(IoStep::Flush, path_) && fsync(fd) == 0;
    if (close(fd) != 0) written = false;
    // The old content, kept under a second name until the rename is durable,
    // to be put back if it cannot be made so.
    std::string previous = target + ".old";
    unlink(previous.c_str());
    bool kept = written && existed_ && link(target.c_str(), previous.c_str()) == 0;
    if (!written || IoFaultAt(IoStep::Rename, path_) || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        if (kept) unlink(previous.c_str());
        return false;
    }
    if (made) *made = stamped ? StampOf(info) : std::nullopt;
    if (SyncFolderOf(target, path_)) {
        if (kept) unlink(previous.c_str());
        return true;
    }
    // A file system without hard links leaves nothing to put back: the new
    // content stays, as durable as the system makes it.
    if (existed_ && !kept) return true;
    if (made) made->reset();
    if (kept) rename(previous.c_str(), target.c_str());
    else unlink(target.c_str());
    SyncFolderOf(target, path_);
    return false;
}

bool PlatformReplaceFile(std::u16string_view path, std::string_view content,
                         std::optional<PlatformFileStamp>* made) {
    PlatformReplacement replacement(path);
    return replacement.Write(content) && replacement.Commit(made);
}

PlatformEntry PlatformEntryAt(std::u16string_view path) {
    struct stat info;
    if (lstat(Native(path).c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PlatformEntry::Missing : PlatformEntry::Unreadable;
    if (S_ISLNK(info.st_mode)) return PlatformEntry::Link;
    return S_ISREG(info.st_mode) ? PlatformEntry::File : PlatformEntry::Other;
}

PlatformFile::PlatformFile(std::u16string_view path) {
    path_ = path;
    // Not blocking on a FIFO, nor taking a terminal: either is refused, as
    // anything not a file is.
    int fd = open(Native(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        found_ = PlatformEntryAt(path);
        if (found_ == PlatformEntry::File) found_ = PlatformEntry::Unreadable;
        return;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        found_ = PlatformEntry::Other;
        return;
    }
    handle_ = fd;
    found_ = PlatformEntry::File;
}

PlatformFile::~PlatformFile() {
    if (handle_ != -1) close(static_cast<int>(handle_));
}

int64_t PlatformFile::Size() const {
    struct stat info;
    return handle_ != -1 && fstat(static_cast<int>(handle_), &info) == 0 ? info.st_size : -1;
}

bool PlatformFile::Read(int64_t offset, size_t count, std::string& content) const {
    content.resize(count);
    size_t got = 0;
    while (got < count) {
        ssize_t n = pread(static_cast<int>(handle_), content.data() + got, count - got,
                          static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    content.resize(got);
    return true;
}

bool PlatformFile::IsAt(std::u16string_view path) const {
    struct stat here, there;
    return handle_ != -1 && fstat(static_cast<int>(handle_), &here) == 0 &&
           lstat(Native(path).c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}

PlatformFileLock::PlatformFileLock(std::u16string_view path, Access access) {
    path_ = path;
    std::string name = Native(path);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = access == Access::Update ? open(name.c_str(), O_RDWR | O_CREAT | kFlags, 0666)
                                      : open(name.c_str(), O_RDONLY | kFlags);
    found_ = PlatformEntry::File;
    if (fd < 0) {
        found_ = PlatformEntryAt(path);
        // Through the link, for reading only: nothing is made or written there.
        if (access == Access::Update && found_ == PlatformEntry::Link)
            fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        else if (found_ == PlatformEntry::File)
            found_ = PlatformEntry::Unreadable;
        if (fd < 0) return;
    }
    struct stat info;
    if (found_ == PlatformEntry::File && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        found_ = PlatformEntry::Other;
        if (access == Access::Read) {
            close(fd);
            return;
        }
    }
    handle_ = fd;
    if (!Lock()) {
        close(fd);
        handle_ = -1;
    }
}

PlatformFileLock::~PlatformFileLock() = default;

bool PlatformFileLock::Lock() {
    if (handle_ == -1 || locked_) return locked_;
    int fd = static_cast<int>(handle_);
    // flock first, as every build of the Linux side takes it; then the record
    // lock that wine sees, a shared one where the file is open for reading
    // only, as wine takes it then. A system without such locks (a kernel
    // before 3.15) is left with flock.
    int locked;
    do {
        locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) return false;
    if (!RecordLock(fd, F_WRLCK) && errno == EBADF) RecordLock(fd, F_RDLCK);
    locked_ = true;
    return true;
}

void PlatformFileLock::Unlock() {
    if (!locked_) return;
    int fd = static_cast<int>(handle_);
    RecordLock(fd, F_UNLCK);
    flock(fd, LOCK_UN);
    locked_ = false;
}

bool PlatformFileLock::Append(std::string_view bytes) {
    if (found_ != PlatformEntry::File) return false;
    int fd = static_cast<int>(handle_);
    off_t end = lseek(fd, 0, SEEK_END);
    if (end < 0) return false;
    if (WriteAll(fd, bytes)) return true;
    // No half of it stays behind.
    Cut(end);
    return false;
}

bool PlatformFileLock::Cut(int64_t size) {
    return found_ == PlatformEntry::File && !IoFaultAt(IoStep::Cut, path_) && ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) == 0;
}
