// Files and folders on Windows.
#include <windows.h>

#include "io_faults.h"
#include "platform.h"

namespace {

std::wstring Wide(std::u16string_view path) { return std::wstring(path.begin(), path.end()); }

// Another program that has the file open (a reader, a virus scanner, an
// indexer) holds it up only for a moment: try again for about a second.
template <class Attempt>
bool Retried(Attempt attempt, bool alsoWhenDenied) {
    for (int tries = 0;; ++tries) {
        if (attempt()) return true;
        DWORD error = GetLastError();
        bool busy = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                    (alsoWhenDenied && error == ERROR_ACCESS_DENIED);
        if (!busy || tries == 100) return false;
        Sleep(10);
    }
}

// The locked byte lies far beyond any content, so that the lock keeps no
// reader out.
OVERLAPPED LockedByte() {
    OVERLAPPED byte{};
    byte.OffsetHigh = 0x40000000;
    return byte;
}

bool WriteAll(HANDLE file, std::string_view content) {
    while (!content.empty()) {
        DWORD chunk = content.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(content.size());
        DWORD written = 0;
        if (!WriteFile(file, content.data(), chunk, &written, nullptr) || written == 0) return false;
        content.remove_prefix(written);
    }
    return true;
}

int64_t TimeOf(FILETIME time) {
    return static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
}

// A time of 100 ns steps that is a whole millisecond tells nothing apart.
std::optional<PlatformFileStamp> StampOf(int64_t size, int64_t modified) {
    if (modified % 10000 == 0) return std::nullopt;
    PlatformFileStamp stamp;
    stamp.size = size;
    stamp.modified = modified;
    return stamp;
}

std::optional<PlatformFileStamp> StampOfHandle(HANDLE file) {
    FILE_BASIC_INFO basic;
    LARGE_INTEGER size;
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileSizeEx(file, &size))
        return std::nullopt;
    return StampOf(size.QuadPart, basic.LastWriteTime.QuadPart);
}

// A replacement's time: now, but at least a microsecond past the file it
// replaces (which the Linux build's 1 ns steps need to tell apart too), and
// never a whole millisecond.
bool StampLater(HANDLE file, int64_t replaced) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    int64_t time = TimeOf(now);
    time -= time % 10;
    if (time <= replaced) time = replaced - replaced % 10 + 10;
    if (time % 10000 == 0) time += 10;
    FILETIME stamp{static_cast<DWORD>(time), static_cast<DWORD>(static_cast<uint64_t>(time) >> 32)};
    return SetFileTime(file, nullptr, nullptr, &stamp) != 0;
}

// Where a replacement puts the new content: the path itself, or the file a
// link there leads to, so that a linked file stays one file. Empty when a
// folder is there or a link leads nowhere.
std::wstring ReplacedFile(const std::wstring& path, int64_t& modified) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return path;
    DWORD attributes = data.dwFileAttributes;
    modified = TimeOf(data.ftLastWriteTime);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring target(32768, L'\0');
    DWORD length = GetFinalPathNameByHandleW(file, target.data(), static_cast<DWORD>(target.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(file);
    if (length == 0 || length >= target.size()) return {};
    target.resize(length);
    if (GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &data))
        modified = TimeOf(data.ftLastWriteTime);
    return target;
}

}  // namespace

std::u16string PlatformAppDataFolder() {
    // Only a full path: a drive and its root (C:\...) or a share (\\server\...).
    // Anything else would lead under the current drive or folder.
    std::u16string folder = PlatformGetEnv(u"APPDATA");
    auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    bool drive = folder.size() >= 3 && folder[1] == u':' && separator(folder[2]) &&
                 ((folder[0] >= u'A' && folder[0] <= u'Z') || (folder[0] >= u'a' && folder[0] <= u'z'));
    bool share = folder.size() >= 3 && separator(folder[0]) && separator(folder[1]);
    return drive || share ? folder : std::u16string();
}

bool PlatformFolderExists(std::u16string_view path) {
    DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PlatformCreateFolder(std::u16string_view path) {
    return CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

bool PlatformFileExists(std::u16string_view path) {
    DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<PlatformFileStamp> PlatformStampOf(std::u16string_view path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A link's own times are not those of the file it leads to.
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return std::nullopt;
    return StampOf(static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow),
                   TimeOf(data.ftLastWriteTime));
}

PlatformRead PlatformReadFile(std::u16string_view path, std::string& content,
                              std::optional<PlatformFileStamp>* stamp) {
    std::wstring name = Wide(path);
    HANDLE file = INVALID_HANDLE_VALUE;
    bool opened = Retried(
        [&] {
            // Shared for deletion too, so that a writer can replace the file meanwhile.
            file = CreateFileW(name.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return file != INVALID_HANDLE_VALUE;
        },
        false);
    if (!opened) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? PlatformRead::Missing
                   : PlatformRead::Failed;
    }
    // A device or a pipe is refused at once, as anything not a file is.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return PlatformRead::Failed;
    }
    if (stamp) *stamp = StampOfHandle(file);
    content.clear();
    char buffer[4096];
    PlatformRead result = PlatformRead::Done;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            result = PlatformRead::Failed;
            break;
        }
        if (got == 0) break;
        content.append(buffer, got);
    }
    CloseHandle(file);
    return result;
}

PlatformReplacement::PlatformReplacement(std::u16string_view path) : path_(path) {
    std::wstring target = ReplacedFile(Wide(path), replacedTime_);
    failed_ = target.empty();
    if (failed_) return;
    target_.assign(target.begin(), target.end());
    // Whatever is at the temporary path (a leftover, a planted link) is removed,
    // never written through; what cannot be removed, a folder, refuses the write.
    // Removed only when met: under wine every call on a path is dear.
    std::wstring temporary = target + L".tmp";
    auto createNew = [&] {
        return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    };
    HANDLE file = createNew();
    if (file == INVALID_HANDLE_VALUE && DeleteFileW(temporary.c_str())) file = createNew();
    failed_ = file == INVALID_HANDLE_VALUE;
    if (!failed_) temporary_ = reinterpret_cast<intptr_t>(file);
}

PlatformReplacement::~PlatformReplacement() {
    if (temporary_ == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(temporary_));
    DeleteFileW((Wide(target_) + L".tmp").c_str());
}

bool PlatformReplacement::Write(std::string_view bytes) {
    if (!failed_ &&
        (IoFaultAt(IoStep::Write, path_) || !WriteAll(reinterpret_cast<HANDLE>(temporary_), bytes)))
        failed_ = true;
    return !failed_;
}

bool PlatformReplacement::Commit(std::optional<PlatformFileStamp>* made) {
    if (temporary_ == -1) return false;
    HANDLE file = reinterpret_cast<HANDLE>(temporary_);
    temporary_ = -1;
    std::wstring target = Wide(target_), temporary = target + L".tmp";
    // Stamped before the flush, so that the time is as durable as the content.
    std::optional<PlatformFileStamp> stamp;
    if (!failed_ && StampLater(file, replacedTime_)) stamp = StampOfHandle(file);
    bool written = !failed_ && !IoFaultAt(IoStep::Flush, path_) && FlushFileBuffers(file);
    if (!CloseHandle(file)) written = false;
    if (!written || IoFaultAt(IoStep::Rename, path_) ||
        !Retried(
            [&] {
                return MoveFileExW(temporary.c_str(), target.c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            },
            true)) {
        DeleteFileW(temporary.c_str());
        return false;
    }
    if (made) *made = stamp;
    return true;
}

bool PlatformReplaceFile(std::u16string_view path, std::string_view content,
                         std::optional<PlatformFileStamp>* made) {
    PlatformReplacement replacement(path);
    return replacement.Write(content) && replacement.Commit(made);
}

PlatformEntry PlatformEntryAt(std::u16string_view path) {
    DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? PlatformEntry::Missing
                                                                             : PlatformEntry::Unreadable;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PlatformEntry::Link;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PlatformEntry::Other : PlatformEntry::File;
}

namespace {

// The link itself is opened, never what it leads to; what was opened is told
// by its handle, with no second look at the path.
HANDLE OpenNoLink(std::u16string_view path, DWORD access, DWORD disposition, PlatformEntry& found) {
    HANDLE file = CreateFileW(Wide(path).c_str(), access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              disposition, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        found = PlatformEntryAt(path);
        if (found == PlatformEntry::File) found = PlatformEntry::Unreadable;
        return file;
    }
    // The attributes alone: under wine every fuller query of a handle is dear.
    FILE_ATTRIBUTE_TAG_INFO info;
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &info, sizeof info))
        found = PlatformEntry::Unreadable;
    else if (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) found = PlatformEntry::Link;
    else if (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) found = PlatformEntry::Other;
    else found = PlatformEntry::File;
    return file;
}

}  // namespace

PlatformFile::PlatformFile(std::u16string_view path) {
    path_ = path;
    HANDLE file = OpenNoLink(path, GENERIC_READ, OPEN_EXISTING, found_);
    if (file == INVALID_HANDLE_VALUE) return;
    if (found_ != PlatformEntry::File) {
        CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
}

PlatformFile::~PlatformFile() {
    if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

int64_t PlatformFile::Size() const {
    LARGE_INTEGER size;
    if (handle_ == -1 || !GetFileSizeEx(reinterpret_cast<HANDLE>(handle_), &size)) return -1;
    return size.QuadPart;
}

bool PlatformFile::Read(int64_t offset, size_t count, std::string& content) const {
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER at;
    at.QuadPart = offset;
    // From the file's position: wine serves a read at a given offset much slower.
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
    content.resize(count);
    size_t got = 0;
    while (got < count) {
        DWORD chunk = count - got > 0x10000000 ? 0x10000000 : static_cast<DWORD>(count - got);
        DWORD n = 0;
        if (!ReadFile(file, content.data() + got, chunk, &n, nullptr)) return false;
        if (n == 0) break;
        got += n;
    }
    content.resize(got);
    return true;
}

bool PlatformFile::IsAt(std::u16string_view path) const {
    // Told by the path's attributes and the handle's, never by opening the
    // path: under wine an open, and a query of the file's index, each cost more
    // than the rest of a call. A replacement made here always has a later
    // time (StampLater); one made by hand with the same size and times is
    // taken for this file.
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    WIN32_FILE_ATTRIBUTE_DATA there;
    return handle_ != -1 &&
           GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) &&
           !standard.DeletePending && standard.NumberOfLinks > 0 &&
           GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
           GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &there) &&
           !(there.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
           static_cast<int64_t>((uint64_t{there.nFileSizeHigh} << 32) | there.nFileSizeLow) ==
               standard.EndOfFile.QuadPart &&
           TimeOf(there.ftLastWriteTime) == basic.LastWriteTime.QuadPart &&
           TimeOf(there.ftCreationTime) == basic.CreationTime.QuadPart;
}

PlatformFileLock::PlatformFileLock(std::u16string_view path, Access access) {
    path_ = path;
    HANDLE file = access == Access::Update
                      ? OpenNoLink(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, found_)
                      : OpenNoLink(path, GENERIC_READ, OPEN_EXISTING, found_);
    if (file == INVALID_HANDLE_VALUE) return;
    if (access == Access::Read && found_ != PlatformEntry::File) {
        CloseHandle(file);
        return;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    if (!Lock()) {
        CloseHandle(file);
        handle_ = -1;
    }
}

PlatformFileLock::~PlatformFileLock() { Unlock(); }

bool PlatformFileLock::Lock() {
    if (handle_ == -1 || locked_) return locked_;
    OVERLAPPED byte = LockedByte();
    locked_ = LockFileEx(reinterpret_cast<HANDLE>(handle_), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &byte) != 0;
    return locked_;
}

void PlatformFileLock::Unlock() {
    if (!locked_) return;
    OVERLAPPED byte = LockedByte();
    UnlockFileEx(reinterpret_cast<HANDLE>(handle_), 0, 1, 0, &byte);
    locked_ = false;
}

bool PlatformFileLock::Append(std::string_view bytes) {
    if (found_ != PlatformEntry::File) return false;
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER end;
    if (!SetFilePointerEx(file, LARGE_INTEGER{}, &end, FILE_END)) return false;
    if (WriteAll(file, bytes)) return true;
    // No half of it stays behind.
    Cut(end.QuadPart);
    return false;
}

bool PlatformFileLock::Cut(int64_t size) {
    if (found_ != PlatformEntry::File || IoFaultAt(IoStep::Cut, path_)) return false;
    HANDLE file = reinterpret_cast<HANDLE>(handle_);
    LARGE_INTEGER at;
    at.QuadPart = size;
    return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}
