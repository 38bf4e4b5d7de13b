// The XML documents of the 3.x and 4.x classes, in UTF-8: every value in an
// attribute, booleans true/false, times YYYY-MM-DDTHH:MM:SS. The equipment
// library reads OutputParameters and DocumentOutputParameters from a
// Parameters element that is the root's first child, and TableParametersKKT
// from the root's own attributes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "RegisterStatus.h"

std::string DriverDescriptionXml(int32_t revision);
std::string TableParametersKktXml(const RegisterStatus& status, int32_t revision);
// The register's counters, shift and storage; a numbered report adds its sign.
std::string OutputParametersXml(const RegisterStatus& status, std::string_view fiscalSign = {});
std::string DocumentOutputParametersXml(const RegisterStatus& status, std::string_view fiscalSign);
// The connection settings with the register's number.
std::string ConnectionSettingsXml(int32_t number);
std::string LocalizationPatternXml();
