// The names nearest to one mistyped, for a suggestion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Up to `count` of `names`, nearest first, letter case ignored (Latin and
// Cyrillic): names that contain the typed text, then the fewest edits away.
std::vector<std::string> NearestNames(std::string_view typed, const std::vector<std::string>& names,
                                      size_t count);

// The three nearest as a message goes on: "; nearest: A, B, C".
std::string NearestOf(std::string_view typed, const std::vector<std::string>& names);
