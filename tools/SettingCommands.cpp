/*
 * Shows one section of a register's state file, or changes one key of it and then shows the
 * section. Without operands the file is opened to read and listed. With a key and a value, both
 * are checked first, then the file is opened for update, written, saved and listed from the same
 * contents.
 */
#include "SettingCommands.h"

#include "../platform/platform.h"
#include "HostError.h"
#include "JsonText.h"
#include "RegisterSettings.h"
#include "StateStore.h"

namespace {

std::string KeyList(SettingSection section) {
    std::string names;
    for (const SettingKey& key : SettingKeys(section))
        names += (names.empty() ? "" : ", ") + std::string(key.name);
    return names;
}

// The time is taken once and the first use worked out once, so that defaults resting on them agree
// across the whole listing. As text, values start in one column: a name of 12 characters gets 18
// spaces after it, one of 30 or more a single space.
std::string Listing(const IniFile& file, SettingSection section, const HostOptions& options) {
    std::string now = PlatformLocalTime();
    std::string firstUse = FirstUse(file, now);
    std::string out;
    for (const SettingKey& key : SettingKeys(section)) {
        std::string value = SettingValue(file, section, key, options.npp, firstUse);
        std::string name(key.name);
        if (options.json)
            out += (out.empty() ? "" : ",") + JsonQuoted(name) + ":" + JsonQuoted(value);
        else
            out += "  " + name + std::string(name.size() < 30 ? 30 - name.size() : 1, ' ') + value + "\n";
    }
    if (options.json)
        return "{\"register\":" + std::to_string(options.npp) + ",\"" + options.command +
               "\":{" + out + "}}\n";
    return "register " + std::to_string(options.npp) + " " + options.command + ":\n" + out;
}

}  // namespace

std::string RunSettingCommand(const HostOptions& options) {
    SettingSection section =
        options.command == "register" ? SettingSection::Register : SettingSection::Storage;
    std::u16string path = StateFile::PathOf(options.npp);
    if (options.operands.empty())
        return Listing(StateFile(path, StateFile::Access::Read).Contents(), section, options);
    if (options.operands.size() != 2)
        throw UsageError(options.command + " takes a key and its value, or nothing to show them all");
    const std::string& name = options.operands[0];
    const std::string& value = options.operands[1];
    const SettingKey* key = FindSetting(section, name);
    if (!key)
        throw UsageError("\"" + name + "\" is not a key of " + options.command + "; the keys are: " +
                         KeyList(section));
    // Key and value are checked before the file is opened for update, so a mistyped command ends
    // without touching it.
    if (std::optional<std::string> refusal = SettingRefusal(*key, value)) throw UsageError(*refusal);

    StateFile state(path, StateFile::Access::Update);
    // A value the encoding cannot hold throws here, before Save is reached.
    if (!WriteSetting(state.Contents(), section, *key, value))
        throw UsageError("\"" + value + "\" has a character the state file's encoding lacks");
    state.Save();
    return Listing(state.Contents(), section, options);
}
