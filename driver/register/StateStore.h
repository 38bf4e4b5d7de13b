// The state file of one register: read once when it is opened, written at most
// once, in one step. Opened for update it holds the register's lock until it
// goes, so that no two objects or processes sharing a register hand out one
// number twice or lose an increment. The lock is held on the register's
// archive, Vestrel_<n>.journal beside the state file.
//
// A driver object keeps what it serves between calls in a HeldRegister: the
// lock file stays open, and the state as the object last read or wrote it is
// used again while the file's stamp says it is unchanged. Under wine the open
// lock file keeps Windows programs from removing or replacing it, and its
// folder, until the host lets the register go.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "../platform/platform.h"
#include "IniFile.h"

// The register's state cannot be kept: the call fails, with this as its reason.
struct StateRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace state_key {
inline constexpr std::string_view kShift = "CurrentSmena";
inline constexpr std::string_view kDocument = "CurrentCheck";
inline constexpr std::string_view kStatus = "Status";
// Kept by the rules ShiftLength, ShiftCounters and CashDrawer.
inline constexpr std::string_view kShiftOpened = "ShiftOpened";
inline constexpr std::string_view kShiftReceipts = "ShiftReceipts";
inline constexpr std::string_view kShiftDocuments = "ShiftDocuments";
inline constexpr std::string_view kShiftCash = "ShiftCash";
}  // namespace state_key

// The values of Status.
namespace shift_status {
inline constexpr int32_t kClosed = 1;
inline constexpr int32_t kOpen = 2;
}  // namespace shift_status

// One register that a driver object serves, from the first call that needs it
// to Close, a new NPP or the object's end.
class HeldRegister {
public:
    // The register's lock file, locked, opened again when what is at its path
    // is no longer the file held; nothing when it cannot be locked.
    PlatformFileLock* Lock(const std::u16string& statePath);
    // Lets the lock go after Lock.
    void Unlock();
    // Forgets the register: the lock file is closed.
    void LetGo();

private:
    friend class StateFile;
    // Another register's files: what was held of the last one goes.
    void Serve(const std::u16string& statePath);

    std::u16string path_;
    std::optional<PlatformFileLock> lock_;
    // The state as this object last read or wrote it, and the stamp of the
    // file that held it then; no stamp: read it again.
    std::optional<PlatformFileStamp> stamp_;
    IniFile known_;
};

class StateFile {
public:
    enum class Access { Read, Update };

    // Any failure to lock or read a file that is there, when updating, throws
    // as a refused write does: numbers read from nothing could repeat.
    StateFile(std::u16string path, Access access);
    // The same through what the object holds of the register.
    StateFile(HeldRegister& held, std::u16string path, Access access);
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;
    ~StateFile();

    // The key's number in section MAIN, or the default for anything that is
    // not one.
    int32_t ReadInteger(std::string_view key, int32_t defaultValue) const;
    void WriteInteger(std::string_view key, int32_t value);
    // The key's text in section MAIN; nothing when it is missing.
    std::optional<std::u16string> ReadText(std::string_view key) const;
    void WriteText(std::string_view key, std::string_view ascii);
    void Remove(std::string_view key);
    bool ShiftOpen() const;
    // The whole file, for what lives beside the counters.
    const IniFile& Contents() const { return ini_; }
    IniFile& Contents() { return ini_; }
    const std::u16string& Path() const { return path_; }
    // Opened for update: the register's lock is held.
    bool Locked() const { return lock_ != nullptr; }
    // Puts the new content in place. Throws StateRefused "Unable to write to
    // <path>" when the system refuses; the file is then as it was.
    void Save();
    // The register's archive, locked; only when opened for update.
    PlatformFileLock& Archive() { return *lock_; }

    // A fresh state file (shift 0, document 0, no shift open) unless a file is
    // there already; an existing one is not looked into.
    static void CreateIfMissing(const std::u16string& path);
    // Vestrel_<n>.txt in the register folder.
    static std::u16string PathOf(int32_t registerNumber);

private:
    void Read(Access access);
    [[noreturn]] void Refused() const;

    std::u16string path_;
    HeldRegister* held_ = nullptr;
    std::optional<PlatformFileLock> ownLock_;
    PlatformFileLock* lock_ = nullptr;
    IniFile ini_;
};
