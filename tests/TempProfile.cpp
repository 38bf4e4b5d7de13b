#include "TempProfile.h"

#include <fstream>
#include <iterator>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "HostEnvironment.h"
#include "V8Host.h"
#include "platform.h"
#include "unicode.h"

namespace fs = std::filesystem;

namespace {

unsigned long ProcessId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

}  // namespace

std::optional<std::string> ReadBytes(const fs::path& file) {
    std::error_code error;
    if (!fs::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempProfile::TempProfile() {
    // Programs that run at once (the two code pages, several test programs)
    // must not share a folder: name it after the process and a count.
    static int count = 0;
    fs::path root = fs::path(Utf8ToUtf16(ProgramDirectory())) / u"profiles";
    appData_ = root / (std::to_string(ProcessId()) + "-" + std::to_string(++count));
    std::error_code error;
    fs::remove_all(appData_, error);
    // Another program may remove the empty folder of profiles just as this one
    // makes its own in it: try again then.
    for (int tries = 0; tries < 5 && !fs::is_directory(appData_, error); ++tries)
        fs::create_directories(appData_, error);

    // An unset variable and an empty one read alike to the library.
    std::u16string old = PlatformGetEnv(u"APPDATA");
    if (!old.empty()) saved_ = old;
    std::u16string folder = appData_.u16string();
    SetAppData(&folder);
}

TempProfile::~TempProfile() {
    SetAppData(saved_ ? &*saved_ : nullptr);
    std::error_code error;
    fs::remove_all(appData_, error);
    // The folder of all profiles too, once no other program uses it.
    fs::remove(appData_.parent_path(), error);
}

fs::path TempProfile::StateFolder() const { return appData_ / "1C" / "1cv8" / "Vestrel"; }

fs::path TempProfile::StateFile(int32_t number) const {
    return StateFolder() / ("Vestrel_" + std::to_string(number) + ".txt");
}
