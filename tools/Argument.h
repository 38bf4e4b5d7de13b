// A call argument as typed on the command line, KIND:VALUE or `empty`, and the
// host variant it becomes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "HostMemory.h"

// 8-bit text, already in the library's encoding.
struct AnsiText {
    std::string bytes;
};

using Argument = std::variant<std::monostate, int32_t, bool, double, AnsiText, std::u16string>;

// Throws UsageError for anything that is not one of the kinds.
Argument ParseArgument(std::string_view typed);
// Decimal, with an optional sign, in the signed 32-bit range; nothing else.
bool ParseInt32(std::string_view text, int32_t& value);

// Text buffers come from `memory`, as the platform's do.
V8Variant ToVariant(const Argument& argument, HostMemory& memory);
