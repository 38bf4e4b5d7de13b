// Failures on demand: section FAULTS of a register's state file arms a driver
// method, by its English name, to fail with a text of the tester's choosing.
// A key's value is TEXT (every call fails until the key goes) or COUNT;TEXT
// (the next COUNT calls fail, counted down in the file, the key removed after
// the last).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "IniFile.h"

class StateFile;

inline constexpr std::string_view kFaultSection = "FAULTS";

struct Fault {
    std::optional<int32_t> calls;  // left to fail; nothing: every call
    std::u16string text;
    bool operator==(const Fault&) const = default;
};

// A call of an armed method fails with the fault's text.
struct FaultFired : std::runtime_error {
    explicit FaultFired(std::u16string text);
    std::u16string text;
};

// What the file arms the method with. COUNT is decimal digits within the
// signed 32-bit range, and 0 arms nothing; a value whose part before the first
// ";" is no such number is all TEXT.
std::optional<Fault> ArmedFault(const IniFile& file, std::string_view method);

// Throws FaultFired when the state arms the method. A counted fault is counted
// down first, under the register's lock (taken here when the state was opened
// only for reading) and saved: then nothing but the fault's line changes.
void FailIfArmed(StateFile& state, std::string_view method);

// For vestrel-host. A fault that cannot be stored leaves the file as it was.
enum class Arming { Done, NotOneLine, ReadsAsCount, NotInEncoding };
Arming ArmFault(IniFile& file, std::string_view method, const Fault& fault);
void DisarmFault(IniFile& file, std::string_view method);
