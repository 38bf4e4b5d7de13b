/*
 * Empties one register's archive through ClearArchive and turns the outcome into one message, JSON
 * or plain text. The path is worked out first because the error and both success messages name it.
 */
#include "ClearJournal.h"

#include "DocumentArchive.h"
#include "JsonText.h"
#include "../platform/unicode.h"
#include "HostError.h"

std::string ClearJournal(int32_t registerNumber, bool json) {
    std::string path = Utf16ToUtf8(ArchivePath(registerNumber));
    // Under the register's lock, so that no record is cut in half.
    ArchiveCleared cleared = ClearArchive(registerNumber);
    // ClearArchive reports a failure in its result; from here on it is an exception.
    if (!cleared.done) throw HostError("cannot empty the archive " + path + ": it " + cleared.reason);
    std::string records = std::to_string(cleared.records);
    if (json)
        return "{\"register\":" + std::to_string(registerNumber) + ",\"journal\":" + JsonQuoted(path) +
               ",\"cleared\":true,\"records\":" + records + "}\n";
    return "Archive of register " + std::to_string(registerNumber) + " emptied: " + path + " (" +
           records + (cleared.records == 1 ? " record" : " records") + " removed)\n";
}
