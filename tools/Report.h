// What vestrel-host prints: readable tables for people, JSON for scripts.
#pragma once

#include <string>
#include <vector>

#include "DriverSession.h"

// Each method with its parameters by the interface's names, in or out; the
// JSON gives null names where the interface names none.
std::string MethodsText(const std::vector<MethodInfo>& methods);
std::string MethodsJson(const std::vector<MethodInfo>& methods);

// A call: the return value and the positions given or written, each by its
// number and the interface's name, in or out.
std::string CallText(const CallRecord& call);
// The return value and every position, named, each marked written or not.
std::string CallJson(const CallRecord& call);
// GetLastError's answer: code (a number where it is one) and text.
std::string LastErrorJson(const LastError& lastError);
