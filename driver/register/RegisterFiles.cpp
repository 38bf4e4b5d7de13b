#include "RegisterFiles.h"

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "StateStore.h"

namespace {

// The variable the application-data folder comes from, for the message that it is missing.
std::string VariableNaming(const std::u16string& folder) {
    for (const char16_t* name : {u"APPDATA", u"XDG_DATA_HOME"})
        if (PlatformGetEnv(name) == folder) return Utf16ToUtf8(name);
    return "HOME";
}

}  // namespace

std::u16string RegisterFolder() {
    std::u16string folder = PlatformAppDataFolder();
    // Never a folder of some other place: no profile, no state.
    if (folder.empty()) throw StateRefused("No application-data folder is known");
    // Said as such, rather than as a file that cannot be written inside it.
    if (!PlatformFolderExists(folder))
        throw StateRefused("the folder that " + VariableNaming(folder) +
                           " names does not exist: " + Utf16ToUtf8(folder));
    for (std::u16string_view name : {u"1C", u"1cv8", u"Vestrel"}) {
        folder += kPathSeparator;
        folder += name;
        if (!PlatformFolderExists(folder)) PlatformCreateFolder(folder);
    }
    return folder;
}

std::u16string RegisterFilePath(std::u16string_view folder, std::u16string_view number,
                                std::u16string_view extension) {
    std::u16string path(folder);
    path += kPathSeparator;
    path += u"Vestrel_";
    path += number;
    path += u'.';
    path += extension;
    return path;
}

std::u16string RegisterNumberText(int32_t number) {
    std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}
