// The few operating-system services the library needs, one implementation per
// system (platform_win*.cpp, platform_posix*.cpp). Paths and names are UTF-16.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// Text.
bool PlatformSameTextIgnoreCase(std::u16string_view a, std::u16string_view b);
// 16-bit text in the system's ANSI code page; unmappable characters become the
// code page's default character.
std::string PlatformToAnsi(std::u16string_view text);

// Environment: the variable's value, empty when it is not set (or, on POSIX
// systems, not valid UTF-8).
std::u16string PlatformGetEnv(std::u16string_view name);
// The local time now, as "YYYY-MM-DDTHH:MM:SS".
std::string PlatformLocalTime();

// Files and folders. Paths are full paths in the system's own form.
#if defined(_WIN32)
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

// The user's application-data folder: APPDATA; on POSIX systems, where that is
// not set, XDG_DATA_HOME, else $HOME/.local/share, either made when missing.
// A variable that is not a full path counts as not set. Empty when none is known.
std::u16string PlatformAppDataFolder();

// Links are followed: a link to a folder is a folder.
bool PlatformFolderExists(std::u16string_view path);
// Creates one folder whose parent exists.
bool PlatformCreateFolder(std::u16string_view path);
// Whether something that is not a folder exists at the path.
bool PlatformFileExists(std::u16string_view path);

// A file to write from its start, made when missing, as the tools write their
// output into one piece by piece; null when the system refuses. Closed with
// std::fclose, whose result tells whether every piece reached it.
std::FILE* PlatformOpenOutputFile(std::u16string_view path);

// Removes a file; true when none is left at the path.
bool PlatformRemoveFile(std::u16string_view path);
// Why the system refused the last call that failed on this thread, in its own
// words, as UTF-8: "No such file or directory".
std::string PlatformLastErrorText();
// What tells one content of a file from another without reading it: the
// file's identity where the system gives it by path (POSIX: device and inode;
// on Windows none), its size and its modification time, in the system's own
// unit. The writers here make each replacement's time later than the one of
// the file it replaces, so that two contents never share a stamp.
struct PlatformFileStamp {
    uint64_t device = 0;
    uint64_t file = 0;
    int64_t size = 0;
    int64_t modified = 0;
    bool operator==(const PlatformFileStamp&) const = default;
};
// The stamp of the regular file at the path. None when there is no such file,
// when the path is a link on Windows, or when the time is a whole millisecond,
// as a file system that keeps coarse times leaves it: such a time tells no two
// contents apart.
std::optional<PlatformFileStamp> PlatformStampOf(std::u16string_view path);

enum class PlatformRead { Done, Missing, Failed };
// The whole file into content; Missing when there is no file (or no folder) at
// the path, Failed at once when there is one that cannot be read or anything
// that is not a regular file (a folder, a FIFO, a device). With `stamp`, the
// stamp of the very file read, as PlatformStampOf tells it.
PlatformRead PlatformReadFile(std::u16string_view path, std::string& content,
                              std::optional<PlatformFileStamp>* stamp = nullptr);

// Replaces the file's content in one step: a reader, or a process killed on
// the way, sees the old content or the new, never a mix. Durable on return.
// Goes through the path plus ".tmp" in the same folder (and, on POSIX
// systems, ".old"), made new, whatever was there removed first, so writers of
// one path must take turns (PlatformFileLock). A path that is a link has the
// file it leads to replaced. False when the system refuses, or when anything
// but a file is at the path; the file is then as it was. With `made`, the new
// file's stamp.
bool PlatformReplaceFile(std::u16string_view path, std::string_view content,
                         std::optional<PlatformFileStamp>* made = nullptr);

// The same, the new content written in pieces: the file stays as it was until
// Commit puts the new content in place, and when that is never called or
// fails, nothing is left of it.
class PlatformReplacement {
public:
    explicit PlatformReplacement(std::u16string_view path);
    PlatformReplacement(const PlatformReplacement&) = delete;
    PlatformReplacement& operator=(const PlatformReplacement&) = delete;
    ~PlatformReplacement();

    // False once any write failed.
    bool Write(std::string_view bytes);
    // True when the new content is in place, durable; `made` then holds its stamp.
    bool Commit(std::optional<PlatformFileStamp>* made = nullptr);

private:
    std::u16string path_;
    std::u16string target_;  // the file replaced: the path, or where a link there leads
    bool existed_ = false;
    int64_t replacedTime_ = 0;  // the modification time of the file replaced
    bool failed_ = false;
    // A file handle on Windows, a descriptor on POSIX; -1 for none.
    intptr_t temporary_ = -1;
};

// What a path names, a link there not followed.
enum class PlatformEntry { Missing, File, Link, Other, Unreadable };
PlatformEntry PlatformEntryAt(std::u16string_view path);

// A regular file open for reading, never through a link: Found() tells what
// kept it from being opened. A file put in its place meanwhile (a rename over
// it) leaves this one readable as it was.
class PlatformFile {
public:
    explicit PlatformFile(std::u16string_view path);
    PlatformFile(const PlatformFile&) = delete;
    PlatformFile& operator=(const PlatformFile&) = delete;
    ~PlatformFile();

    bool IsOpen() const { return handle_ != -1; }
    const std::u16string& Path() const { return path_; }
    // File when open; else what is at the path.
    PlatformEntry Found() const { return found_; }
    // The file's size in bytes; -1 when it cannot be told.
    int64_t Size() const;
    // Up to `count` bytes from `offset` on into content; false when the system refuses.
    bool Read(int64_t offset, size_t count, std::string& content) const;
    // Whether the path still names this very file: on POSIX systems by its
    // identity; on Windows, without opening the path, by its size and times,
    // which every replacement made here changes.
    bool IsAt(std::u16string_view path) const;

protected:
    PlatformFile() = default;
    std::u16string path_;
    // A file handle on Windows, a descriptor on POSIX; -1 for none.
    intptr_t handle_ = -1;
    PlatformEntry found_ = PlatformEntry::Missing;
};

// An exclusive lock on a file, taken at construction and held until Unlock or
// destruction; the file stays open between Unlock and Lock. Other processes
// and other objects of this one wait for it, the Linux build and the Windows
// builds under wine alike; the system drops it when its process dies. The
// lock covers no byte of the content, so others may read the file meanwhile;
// its holder may grow and cut it.
//
// For update the file is created empty when missing and never removed. A link
// there is locked through, opened for reading only, and a FIFO or a device as
// it is, so that those who share the path still take turns; Found() tells what
// it is, and neither is ever grown or cut. For reading only an existing
// regular file is locked, never through a link.
class PlatformFileLock : public PlatformFile {
public:
    enum class Access { Update, Read };
    explicit PlatformFileLock(std::u16string_view path, Access access = Access::Update);
    ~PlatformFileLock();

    // False when the file could not be opened or locked, or is unlocked.
    bool Held() const { return locked_; }
    // Lets the lock go, the file kept open.
    void Unlock();
    // Takes it again; false when the system refuses.
    bool Lock();

    // Adds the bytes at the end. False when the system refuses; the file is
    // then as it was.
    bool Append(std::string_view bytes);
    // Cuts the file to its first `size` bytes.
    bool Cut(int64_t size);

private:
    bool locked_ = false;
};
