// The driver interface's names for each method's parameters, and which way
// each goes: what the subsystem passes in, and what the driver hands back.
#pragma once

#include <span>
#include <string_view>

enum class ParamDirection { In, Out };

struct InterfaceParameter {
    std::string_view name;
    ParamDirection direction;
};

// In position order; empty for a method the interface does not name. Looked
// up by the method's English name as the library reports it.
std::span<const InterfaceParameter> InterfaceParameters(std::string_view method);

const char* DirectionName(ParamDirection direction);
