// A small JSON reader of our own, for the archive's lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // a string's value, or a number as written
    std::vector<JsonValue> items;
    // An object's members, in the order written: names[i] names values[i].
    std::vector<std::string> names;
    std::vector<JsonValue> values;

    // Null when this is no object or has no such member.
    const JsonValue* Member(std::string_view name) const;
};

// The most values one text may hold, so that reading it takes bounded memory.
inline constexpr size_t kJsonValueBound = 65536;

// Empty when the text is not exactly one JSON value, or holds more than
// kJsonValueBound of them, which `beyondBound` then tells.
std::optional<JsonValue> ParseJson(std::string_view text, bool* beyondBound = nullptr);
