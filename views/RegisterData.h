// The register's own particulars that a slip's head and foot carry, as the
// register-data document that GetDataKKT answers gives them.
#pragma once

#include <string>
#include <string_view>

#include "Json.h"

struct RegisterData {
    std::string organisation, inn, address, place;
    std::string storageNumber;       // ФН №: FNSerialNumber
    std::string registrationNumber;  // РН ККТ: KKTNumber
    std::string serialNumber;        // ЗН ККТ: KKTSerialNumber
    std::string site;                // the tax service's
    std::string taxVariant;          // as written
};

// From a register-data document of revision 2004 in UTF-8; what it lacks
// stays empty.
RegisterData ReadRegisterData(std::string_view xml);

// From a record's identity, which names the data as TableParametersKKT of
// revisions 3.x and 4.x does; what it lacks stays empty.
RegisterData IdentityRegisterData(const JsonValue& identity);

// The register's: the document the driver answers.
const RegisterData& TheRegisterData();
