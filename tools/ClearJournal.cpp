#include "ClearJournal.h"

#include "../driver/DocumentArchive.h"
#include "../driver/JsonText.h"
#include "../platform/unicode.h"
#include "HostError.h"

std::string ClearJournal(int32_t registerNumber, bool json) {
    std::string path = Utf16ToUtf8(ArchivePath(registerNumber));
    // Under the register's lock, so that no record is cut in half.
    if (!ClearArchive(registerNumber)) throw HostError("cannot empty the archive " + path);
    if (json)
        return "{\"register\":" + std::to_string(registerNumber) +
               ",\"journal\":" + JsonQuoted(path) + ",\"cleared\":true}\n";
    return "Archive of register " + std::to_string(registerNumber) + " emptied: " + path + "\n";
}
