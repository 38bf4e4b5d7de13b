/*
 * Places typed operands into one slot for each of a method's parameters. An operand with a name
 * goes to the slot of that name; the others fill the slots from the left, counted apart from the
 * named ones. A slot that no operand fills stays nullopt, which the caller must expect.
 */
#include "CallArguments.h"

#include <algorithm>

#include "HostError.h"

namespace {

// Only A to Z are folded, whatever the locale; other bytes must match exactly. Given both ends,
// std::equal also refuses names of different length.
bool SameAsciiName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
    });
}

// NAME=... where NAME is letters and digits: no kind has an `=` before its colon.
std::optional<std::string_view> NameOf(std::string_view typed) {
    size_t equals = typed.find('=');
    if (equals == 0 || equals == std::string_view::npos) return std::nullopt;
    std::string_view name = typed.substr(0, equals);
    // count=int:5 has the name count; in str:a=b the part before the = holds a colon, so the
    // operand is left whole as a positional one.
    bool plain = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
    return plain ? std::optional(name) : std::nullopt;
}

size_t PositionOf(const MethodInfo& method, std::string_view name) {
    for (size_t i = 0; i < method.names.size(); ++i)
        if (SameAsciiName(method.names[i].name, name)) return i;
    if (method.names.empty())
        throw UsageError(method.name + " has no parameter names; give its arguments by position");
    std::string known;
    for (const InterfaceParameter& parameter : method.names)
        known += (known.empty() ? "" : ", ") + std::string(parameter.name);
    throw UsageError(method.name + " has no parameter " + std::string(name) + "; it has " + known);
}

}  // namespace

std::vector<std::optional<Argument>> ParseCallArguments(const MethodInfo& method,
                                                        const std::vector<std::string>& typed) {
    std::vector<std::optional<Argument>> slots(static_cast<size_t>(method.params));
    size_t next = 0;
    for (const std::string& operand : typed) {
        std::optional<std::string_view> name = NameOf(operand);
        // A named operand does not advance next: after one that names slot 1, a plain int:2 still
        // goes to slot 0. Had it named slot 0, the plain one would be refused below as given
        // twice.
        size_t position = name ? PositionOf(method, *name) : next++;
        if (position >= slots.size())
            throw UsageError(method.name + " takes " + std::to_string(slots.size()) +
                             " parameter(s), " + std::to_string(next) + " given");
        if (slots[position])
            throw UsageError(method.name + ": parameter " + std::to_string(position) +
                             " given twice");
        // The name and its = are cut off: for count=int:5 that is six characters, leaving int:5.
        slots[position] = ParseArgument(name ? std::string_view(operand).substr(name->size() + 1)
                                             : std::string_view(operand));
    }
    return slots;
}
