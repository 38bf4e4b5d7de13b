// The fiscal storage's life through OperationFN of a 3.x or 4.x class:
// operation 3 closes it, after which it makes no fiscal document; operation 1
// registers a new one; operation 2 changes the registration's details. Each
// is a fiscal document; the register's document numbers run on across storages.
#pragma once

#include <string_view>

#include "IniFile.h"

struct XmlElement;

enum class StorageOperation { Register = 1, ChangeDetails = 2, Close = 3 };

bool StorageClosed(const IniFile& file);

// Throws RuleRefused when the storage cannot do the operation at `now`: a
// closed one only registers a new one (code 12 else), an expired one may
// still be closed (code 11 else).
void RefuseStorageOperation(const IniFile& file, StorageOperation operation, int64_t now);

// Does the operation at `now` (the register's clock): the details that
// ParametersFiscal gives, as attributes of its root or of a Parameters element
// under the names of section REGISTER, and FNValidityDate, go into the state;
// a new storage otherwise keeps the section's details, is valid for 13 months
// and has no alarm. Throws RuleRefused with code 13 for a value that does not fit.
void DoStorageOperation(IniFile& file, StorageOperation operation, const XmlElement& details,
                        std::string_view now);
