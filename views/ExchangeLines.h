// What the slips of the 3.x and 4.x classes print of the register's exchange
// with the fiscal data operator and of its fiscal storage's life, in the
// tape's language: the warnings of a shift's report, the backlog of a
// settlements report, the storage's reports, and each document's
// confirmation, or that it waits for one.
#pragma once

#include <optional>
#include <string_view>

#include "Archive.h"
#include "TapeLines.h"
#include "TapeWords.h"

// Centred, one a line: ПРЕВЫШЕНО ВРЕМЯ ОЖИДАНИЯ ОТВЕТА ОФД, ...
void WarningLines(const ArchiveRecord& record, TapeLanguage language, TapeLines& lines);
// `firstTime`: the first unsent document's time as the slip prints times.
void BacklogLines(const ArchiveRecord& record, TapeLanguage language, std::string_view firstTime,
                  TapeLines& lines);
// Under a document that waits for the operator.
void WaitingLine(const ArchiveRecord& record, TapeLanguage language, TapeLines& lines);
// The confirmation's heading, the document it confirms and the operator's sign.
void ConfirmationLines(const ArchiveRecord& record, TapeLanguage language, TapeLines& lines);
// OperationFN's report by its OperationType: ОТЧЕТ О РЕГИСТРАЦИИ (1), ОТЧЕТ ОБ
// ИЗМЕНЕНИИ ПАРАМЕТРОВ РЕГИСТРАЦИИ (2), ОТЧЕТ О ЗАКРЫТИИ ФН (3); nothing for another.
std::optional<std::string_view> StorageReportTitle(const ArchiveRecord& record,
                                                   TapeLanguage language);
