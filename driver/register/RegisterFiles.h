// Where a register's files live, for the library and vestrel-host alike:
// <application data>/1C/1cv8/Vestrel/Vestrel_<n>.<extension>.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The folder, made where missing. One that cannot be made shows up later, as
// a refused write. Throws StateRefused, making nothing, when no
// application-data folder is known or the one known does not exist.
std::u16string RegisterFolder();

// The register's number as decimal text: digits and a minus sign only, so no
// number can lead a path anywhere else.
std::u16string RegisterNumberText(int32_t number);

// `number` is the register's number as decimal text; `extension` without its dot.
std::u16string RegisterFilePath(std::u16string_view folder, std::u16string_view number,
                                std::u16string_view extension);
