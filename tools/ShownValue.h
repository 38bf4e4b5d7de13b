// A variant as the tool shows it: its kind, named as on the command line, and
// its value as UTF-8 text.
#pragma once

#include <string>

#include "../bridge/v8abi.h"

struct ShownValue {
    std::string kind;  // empty, int, bool, double, str, wstr, or "type N" for any other
    std::string text;  // 8-bit texts decoded from the library's encoding
};

ShownValue Show(const V8Variant& value);
