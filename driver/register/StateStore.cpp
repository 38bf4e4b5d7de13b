/*
 * Opens a register's state file, answers from its content in memory and puts the whole content
 * back on Save; changes not saved are lost. An update takes the lock before it reads, so the
 * numbers it raises are current, while a plain read takes no lock. With a HeldRegister, the lock
 * file and the last content carry over from one StateFile to the next, and the file's stamp
 * decides whether the content is read again.
 */
#include "StateStore.h"

#include "../bridge/v8napi.h"
#include "../platform/unicode.h"
#include "RegisterFiles.h"

namespace {

constexpr std::string_view kSection = "MAIN";
// What the profile functions' 2048-character buffer leaves of a value.
constexpr size_t kValueLimit = 2047;

// A stored hexadecimal value has at most eight digits, leading zeros counted.
bool OverlongHex(std::u16string_view text) {
    size_t i = text.find_first_not_of(u' ');
    if (i == text.npos) return false;
    if (text[i] == u'-' || text[i] == u'+') ++i;
    text.remove_prefix(i);
    size_t prefix = 0;
    if (text.starts_with(u"0x") || text.starts_with(u"0X")) prefix = 2;
    else if (text.starts_with(u"$") || text.starts_with(u"x") || text.starts_with(u"X")) prefix = 1;
    // Text without a prefix is never overlong here. 0x12345678 has eight digits and passes;
    // $012345678 has nine and does not.
    return prefix > 0 && text.size() - prefix > 8;
}

// Vestrel_<n>.txt locks its archive, Vestrel_<n>.journal.
std::u16string LockPathOf(std::u16string_view path) {
    if (path.ends_with(u".txt")) path.remove_suffix(4);
    return std::u16string(path) + u".journal";
}

}  // namespace

void HeldRegister::Serve(const std::u16string& statePath) {
    if (statePath == path_) return;
    // Has to come before the new path is set, because LetGo clears it. Without it the stamp and
    // content of one register could be used for another.
    LetGo();
    path_ = statePath;
}

PlatformFileLock* HeldRegister::Lock(const std::u16string& statePath) {
    Serve(statePath);
    // A file removed or put in place of the one held is opened afresh, so
    // that nothing goes into a file that is no longer the register's.
    if (lock_ && (!lock_->Lock() || !lock_->IsAt(lock_->Path()))) lock_.reset();
    if (!lock_) lock_.emplace(LockPathOf(path_));
    if (lock_->Held()) return &*lock_;
    // A lock that was not obtained is dropped, so the next call starts with a new one.
    lock_.reset();
    return nullptr;
}

void HeldRegister::Unlock() {
    if (lock_) lock_->Unlock();
}

void HeldRegister::LetGo() {
    lock_.reset();
    stamp_.reset();
    known_ = IniFile();
    path_.clear();
}

StateFile::StateFile(std::u16string path, Access access) : path_(std::move(path)) {
    if (access == Access::Update) {
        ownLock_.emplace(LockPathOf(path_));
        if (!ownLock_->Held()) Refused();
        lock_ = &*ownLock_;
    }
    Read(access);
}

StateFile::StateFile(HeldRegister& held, std::u16string path, Access access)
    : path_(std::move(path)), held_(&held) {
    held.Serve(path_);
    if (access == Access::Update) {
        lock_ = held.Lock(path_);
        if (!lock_) Refused();
    }
    try {
        // Unchanged since this object last saw it: no need to read it again.
        std::optional<PlatformFileStamp> now = PlatformStampOf(path_);
        // The test that a stamp exists matters: with the file gone and no stamp kept, two empty
        // values would compare equal and old content would be used.
        if (now && now == held.stamp_) ini_ = held.known_;
        else Read(access);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the held lock has to be let go
        // here.
        if (lock_) held.Unlock();
        throw;
    }
}

StateFile::~StateFile() {
    // Only the lock borrowed from the HeldRegister is let go here; ownLock_ is a member and goes
    // with the object.
    if (held_ && lock_) held_->Unlock();
}

void StateFile::Read(Access access) {
    std::string bytes;
    std::optional<PlatformFileStamp> stamp;
    switch (PlatformReadFile(path_, bytes, held_ ? &stamp : nullptr)) {
        case PlatformRead::Done: ini_ = IniFile(std::move(bytes)); break;
        // A missing file is no error even for an update: the content stays empty and ReadInteger
        // gives its defaults.
        case PlatformRead::Missing: break;
        case PlatformRead::Failed:
            // An update must not go on from empty content, since its Save would replace the real
            // counters. A plain read goes on with the defaults.
            if (access == Access::Update) Refused();
            break;
    }
    if (!held_) return;
    held_->stamp_ = stamp;
    held_->known_ = ini_;
}

int32_t StateFile::ReadInteger(std::string_view key, int32_t defaultValue) const {
    std::u16string text = ini_.Read(kSection, key).value_or(u"");
    if (text.size() > kValueLimit) text.resize(kValueLimit);
    // Turns 0x1F into $1F before the conversion; a bare 0x is too short and stays as it is.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
        text = u'$' + text.substr(2);
    int32_t value = 0;
    return !OverlongHex(text) && V8TryStrToInt(text, value) ? value : defaultValue;
}

void StateFile::WriteInteger(std::string_view key, int32_t value) {
    ini_.Write(kSection, key, std::to_string(value));
}

std::optional<std::u16string> StateFile::ReadText(std::string_view key) const {
    return ini_.Read(kSection, key);
}

void StateFile::WriteText(std::string_view key, std::string_view ascii) {
    ini_.Write(kSection, key, ascii);
}

void StateFile::Remove(std::string_view key) { ini_.Remove(kSection, key); }

bool StateFile::ShiftOpen() const {
    return ReadInteger(state_key::kStatus, shift_status::kClosed) == shift_status::kOpen;
}

void StateFile::Save() {
    std::optional<PlatformFileStamp> made;
    bool saved = PlatformReplaceFile(path_, ini_.Bytes(), held_ ? &made : nullptr);
    if (held_) {
        // After a failed save the stamp is dropped, so the next open reads the file instead of
        // relying on known_. After a good one, stamp and content are renewed together and the next
        // open can skip reading.
        held_->stamp_ = saved ? made : std::nullopt;
        if (saved) held_->known_ = ini_;
    }
    if (!saved) Refused();
}

void StateFile::CreateIfMissing(const std::u16string& path) {
    // Files appear whole, so one that is there needs no lock.
    if (PlatformFileExists(path)) return;
    StateFile state(path, Access::Update);
    // Looked at again under the lock: another process may have made the file since the first look,
    // and writing now would set its counters back to 0.
    if (PlatformFileExists(path)) return;
    state.WriteInteger(state_key::kShift, 0);
    state.WriteInteger(state_key::kDocument, 0);
    state.WriteInteger(state_key::kStatus, shift_status::kClosed);
    state.Save();
}

std::u16string StateFile::PathOf(int32_t registerNumber) {
    return RegisterFilePath(RegisterFolder(), RegisterNumberText(registerNumber), u"txt");
}

void StateFile::Refused() const {
    throw StateRefused("Unable to write to " + Utf16ToUtf8(path_));
}
