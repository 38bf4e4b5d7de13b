// A call's operands as typed: in position order from 0, or NAME=KIND:VALUE by
// the interface's parameter names, in any order and mixed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Argument.h"
#include "DriverSession.h"

// One slot per parameter of the method; a slot not given stays nullopt.
// Throws UsageError for too many, an unknown name or a position given twice.
std::vector<std::optional<Argument>> ParseCallArguments(const MethodInfo& method,
                                                        const std::vector<std::string>& typed);
