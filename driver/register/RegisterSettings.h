// What a register says of itself and of its fiscal storage, as the 3.x and 4.x
// classes report it: section REGISTER (the register's data, under the names of
// TableParametersKKT) and section STORAGE (the storage's conditions, under the
// names of OutputParameters) of its state file. A key that is not set has its
// default, each register's own; vestrel-host sets and shows them through here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "IniFile.h"

enum class SettingSection { Register, Storage };

// What a value must be.
enum class SettingKind { Text, Number, Boolean, Time };

struct SettingKey {
    std::string_view name;
    SettingKind kind;
};

// The section's keys, in the order the documents give them.
std::span<const SettingKey> SettingKeys(SettingSection section);
std::string_view SectionName(SettingSection section);
const SettingKey* FindSetting(SettingSection section, std::string_view name);

// The key's value in UTF-8: as set, else its default for register `number`.
// `firstUse` is the register's first use by a 3.x or 4.x class, which the
// storage's validity runs from.
std::string SettingValue(const IniFile& file, SettingSection section, const SettingKey& key,
                         int32_t number, std::string_view firstUse);

// Why the value does not fit the key; nothing when it does.
std::optional<std::string> SettingRefusal(const SettingKey& key, std::string_view utf8);
// False when the file's encoding cannot hold the value.
bool WriteSetting(IniFile& file, SettingSection section, const SettingKey& key,
                  std::string_view utf8);

// The register's first use, set to `now` where missing; true when it was.
bool KeepFirstUse(IniFile& file, std::string_view now);
std::string FirstUse(const IniFile& file, std::string_view now);

// The register's data as a record's "identity" object.
std::string IdentityJson(const IniFile& file, int32_t number);
