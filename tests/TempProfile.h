// A state folder of the test's own. While a TempProfile lives, APPDATA of this
// process points at a fresh folder under the build directory, so the library's
// files land there and nowhere else; the folder goes with the object.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The file's bytes; nothing when it cannot be read (missing, a folder).
std::optional<std::string> ReadBytes(const std::filesystem::path& file);
// Creates or replaces the file with exactly these bytes.
void WriteBytes(const std::filesystem::path& file, std::string_view bytes);

class TempProfile {
public:
    TempProfile();
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;
    ~TempProfile();

    const std::filesystem::path& AppData() const { return appData_; }
    // Where the library keeps its state files, and the one of a register.
    std::filesystem::path StateFolder() const;
    std::filesystem::path StateFile(int32_t number) const;

private:
    std::filesystem::path appData_;
    std::optional<std::u16string> saved_;
};

// For a fixture that is a driver object too: derived from first, the profile
// is made before the object and removed after it ends, as the platform ends an
// object before anyone removes its folder (under wine, files the object holds
// open keep the folder from going).
struct WithProfile {
    TempProfile profile;
};
