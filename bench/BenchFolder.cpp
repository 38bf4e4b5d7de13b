/*
 * Points the process's app data at bench-data beside the program and builds the driver's state
 * path under it, so UseBenchFolder has to run before StateFolder.
 */
#include "Hosted.h"
#include "HostEnvironment.h"
#include "platform.h"
#include "unicode.h"

std::string UseBenchFolder() {
    std::string folder = ProgramDirectory() + "bench-data";
    std::u16string wide = Utf8ToUtf16(folder);
    PlatformCreateFolder(wide);
    SetAppData(&wide);
    return folder;
}

std::string StateFolder() {
    std::string folder = Utf16ToUtf8(PlatformAppDataFolder());
    char separator = static_cast<char>(kPathSeparator);
    for (const char* name : {"1C", "1cv8", "Vestrel"}) folder += separator + std::string(name);
    return folder;
}
