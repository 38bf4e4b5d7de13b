/*
 * Opens and removes files by UTF-8 path, and turns errno into text.
 */
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "platform.h"
#include "unicode.h"

std::FILE* PlatformOpenOutputFile(std::u16string_view path) {
    return std::fopen(Utf16ToUtf8(path).c_str(), "wb");
}

bool PlatformRemoveFile(std::u16string_view path) {
    // A file already gone counts as removed.
    return unlink(Utf16ToUtf8(path).c_str()) == 0 || errno == ENOENT;
}

// Must run before another call changes errno.
std::string PlatformLastErrorText() { return std::strerror(errno); }
