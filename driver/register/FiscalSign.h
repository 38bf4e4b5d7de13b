// The fiscal sign of a document made by a 3.x or 4.x class: ten digits derived
// from the register's fiscal storage, the document's number and its total.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Within one storage no two document numbers share a sign, whatever their totals.
std::string FiscalSign(std::string_view storageNumber, int32_t document, int64_t total);
