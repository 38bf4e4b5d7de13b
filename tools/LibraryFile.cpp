/*
 * Makes a typed library path full and explains in a sentence why a file cannot be loaded by this
 * build. The check goes from the file system to the file's first bytes: KindOf reads the system
 * and processor from the header, and the result is compared with the constants of this build.
 * Paths travel as UTF-8 strings and become fs::path just for the file system calls.
 */
#include "LibraryFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

#include "V8Host.h"

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr bool kWindowsBuild = true;
#else
constexpr bool kWindowsBuild = false;
#endif
// The pointer width: 64 or 32 on the x86 builds.
constexpr int kBuildBits = sizeof(void*) * 8;

// Going through u8string makes the path decode as UTF-8 on Windows too, where a plain char string
// would be read in the system's code page.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Of(const fs::path& path) {
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Reads up to four bytes, lowest first, with bytes past the end counted as zero: 3E 00 gives 0x3E,
// which is 62.
uint32_t Little(const std::string& bytes, size_t at, size_t size) {
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<uint8_t>(at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

struct Kind {
    bool windows = false;
    int bits = 0;  // 0: a processor other than x86
};

// ELF and PE headers; their machine fields tell x86 and x86-64 from the rest.
std::optional<Kind> KindOf(const std::string& head) {
    // The literal is split because \x7fE would be read as one longer hex escape. ELF keeps its
    // machine field at offset 18, where 62 is x86-64 and 3 is 32-bit x86.
    if (head.compare(0, 4, "\x7f" "ELF") == 0) {
        uint32_t machine = Little(head, 18, 2);
        return Kind{false, machine == 62 ? 64 : machine == 3 ? 32 : 0};
    }
    if (head.compare(0, 2, "MZ") == 0) {
        uint32_t pe = Little(head, 0x3c, 4);
        if (pe + 6 <= head.size() && head.compare(pe, 4, std::string("PE\0\0", 4)) == 0) {
            uint32_t machine = Little(head, pe + 4, 2);
            return Kind{true, machine == 0x8664 ? 64 : machine == 0x14c ? 32 : 0};
        }
    }
    return std::nullopt;
}

const char* SystemName(bool windows) { return windows ? "Windows" : "Linux"; }

}  // namespace

std::string FullLibraryPath(const std::string& typed) {
    std::error_code error;
    // On an error the typed path is kept. Normalizing works on the text alone, so a/../b becomes b
    // without following links.
    fs::path full = fs::absolute(PathOf(typed), error);
    if (error) full = PathOf(typed);
    full = full.lexically_normal();
    // "dir/" and "." name the folder itself.
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
    return Utf8Of(full);
}

std::string WhyNotThisBuildsLibrary(const std::string& fullPath) {
    const fs::path path = PathOf(fullPath);
    const std::string thisBuild = std::string("this vestrel-host is the ") +
                                  SystemName(kWindowsBuild) + " " + std::to_string(kBuildBits) +
                                  "-bit build";
    std::error_code error;
    // The error_code overload does not throw; a status that is neither of the two below goes on to
    // the open.
    fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return "there is no file " + fullPath;
    if (status.type() == fs::file_type::directory)
        return fullPath + " is a folder; the library in it would be " +
               Utf8Of(path / PathOf(DefaultLibraryPath()).filename());
    std::ifstream file(path, std::ios::binary);
    // One that cannot be read is left to the loader to explain.
    if (!file) return {};
    std::string head(4096, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    // A file shorter than 4096 bytes leaves the rest of the buffer unread, so it is cut to what
    // arrived.
    head.resize(static_cast<size_t>(file.gcount()));
    std::optional<Kind> kind = KindOf(head);
    if (!kind) return fullPath + " is not a library: neither a Linux nor a Windows one";
    // System, then processor, then width: a width of 0 must be caught before the last message,
    // which would otherwise speak of a 0-bit library.
    if (kind->windows != kWindowsBuild)
        return fullPath + " is a " + SystemName(kind->windows) + " library and " + thisBuild;
    if (kind->bits == 0)
        return fullPath + " is a library for another processor and " + thisBuild;
    if (kind->bits != kBuildBits)
        return fullPath + " is a " + std::to_string(kind->bits) + "-bit library and " + thisBuild +
               ": load it with the " + std::to_string(kind->bits) + "-bit build's vestrel-host";
    return {};
}
