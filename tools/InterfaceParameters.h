// The driver interface's names for each method's parameters, and which way
// each goes: what the subsystem passes in, and what the driver hands back.
#pragma once

#include <span>
#include <string_view>

enum class ParamDirection { In, Out, InOut };

struct InterfaceParameter {
    std::string_view name;
    ParamDirection direction;
};

// In position order; empty for a method the interface does not name. Looked
// up by the class and the method's English name as the library reports them:
// the revisions name one method's parameters differently.
std::span<const InterfaceParameter> InterfaceParameters(std::string_view className,
                                                        std::string_view method);

const char* DirectionName(ParamDirection direction);
