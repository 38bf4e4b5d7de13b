// JSON texts, for the archive's records and vestrel-host's output alike.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 text as a JSON string: quotation mark, backslash and control
// characters escaped, everything else as it stands.
std::string JsonQuoted(std::string_view utf8);
