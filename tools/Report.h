// What vestrel-host prints: readable tables for people, JSON for scripts.
#pragma once

#include <string>
#include <vector>

#include "DriverSession.h"

std::string MethodsText(const std::vector<MethodInfo>& methods);
std::string MethodsJson(const std::vector<MethodInfo>& methods);

// The return value and the positions the call wrote.
std::string CallText(const CallRecord& call);
// The return value and every position, each marked written or not.
std::string CallJson(const CallRecord& call);
