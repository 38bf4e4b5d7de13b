// The register's own particulars that a slip's head and foot carry, as the
// register-data document that GetDataKKT answers gives them.
#pragma once

#include <string>
#include <string_view>

struct RegisterData {
    std::string organisation, inn, address, place;
    std::string storageNumber;       // ФН №: FNSerialNumber
    std::string registrationNumber;  // РН ККТ: KKTNumber
    std::string serialNumber;        // ЗН ККТ: KKTSerialNumber
    std::string site;                // the tax service's
    std::string taxVariant;          // as written
};

// From a register-data document in UTF-8; what it lacks stays empty.
RegisterData ReadRegisterData(std::string_view xml);

// The register's: the document the driver answers.
const RegisterData& TheRegisterData();
