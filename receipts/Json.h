// A small JSON reader of our own, for the archive's lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;  // a string's value, or a number as written
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

    // Null when this is no object or has no such member.
    const JsonValue* Member(std::string_view name) const;
};

// Empty when the text is not exactly one JSON value.
std::optional<JsonValue> ParseJson(std::string_view text);
