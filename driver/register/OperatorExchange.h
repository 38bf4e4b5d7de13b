// The register's exchange with the fiscal data operator, as the 3.x and 4.x
// classes live it. Online, the default, each fiscal document counts as
// confirmed at once. Offline, each one joins the backlog, kept in section
// STORAGE under the names of OutputParameters; vestrel-host's operator online
// confirms it and empties the backlog. A register registered for work without
// an operator (IsOffline) keeps no backlog and is never blocked. The storage
// itself expires, and is closed and followed by a new one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "IniFile.h"

// A document's record says where it stands with the operator: this value of
// its member "operator" while it waits; a confirmation is a record of its own.
inline constexpr std::string_view kWaitingForOperator = "waiting";
inline constexpr std::string_view kConfirmationKind = "operator-confirm";

bool OperatorOnline(const IniFile& file);
void SetOperatorOnline(IniFile& file, bool online);

struct Backlog {
    int64_t count = 0;
    int64_t firstNumber = 0;  // 0 with none
    std::string firstTime;    // empty with none
};
// As kept; a count set by hand without the rest has its first number follow
// from the register's last document, and its time be `now`.
Backlog ReadBacklog(const IniFile& file, int32_t lastDocument, std::string_view now);
void EmptyBacklog(IniFile& file);

// What a call makes of the storage: a fiscal document, or one of those the
// storage stops when the operator has confirmed nothing for 30 days.
enum class StorageUse { Document, BlockableDocument };
// Throws RuleRefused when the storage refuses the call at `now` (the
// register's clock): closed (code 12), past its validity (11), blocked (10).
void RefuseByStorage(const IniFile& file, StorageUse use, int64_t now);

// A fiscal document just numbered at `now` (the register's clock): with the
// operator offline it joins the backlog. Gives the members its record carries
// of the exchange, each as ",\"name\":value": the warnings of a shift's
// report and the backlog of a settlements report, as they stood before it,
// and whether it waits for the operator.
enum class FiscalRole { Document, ShiftReport, SettlementsReport };
std::string KeepFiscalDocument(IniFile& file, FiscalRole role, int32_t document,
                               std::string_view now);

// The names of the warnings a shift's report prints of the storage at `now`:
// OperatorLate, FNError, FNOverflow, FNFail.
std::vector<std::string_view> StorageWarnings(const IniFile& file, int64_t now);

// The operator's ten-digit sign of a document's confirmation.
std::string OperatorSign(std::string_view operatorInn, std::string_view storage, int64_t document);
