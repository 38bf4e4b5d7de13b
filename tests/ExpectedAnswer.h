// What a call is expected to leave in its variants, and a check of a whole
// call: the named positions hold what they should, every other position and an
// unnamed return value come back exactly as the host passed them.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "TestSession.h"

struct Expected {
    uint32_t type;
    std::string text;
    int32_t number = 0;
};
inline Expected Text(std::string bytes) { return {VTYPE_PSTR, std::move(bytes)}; }
inline Expected Int(int32_t number) { return {VTYPE_I4, {}, number}; }
inline Expected Bool(bool truth) { return {VTYPE_BOOL, {}, truth}; }

::testing::AssertionResult Is(const HostMemory& memory, const V8Variant& value,
                              const Expected& expected);

struct Answer {
    std::optional<Expected> ret;
    // Position and what it receives.
    std::vector<std::pair<int, Expected>> outputs;
};

// Calls the method with its registered parameters and one more: the inputs at
// their positions, every other position and the return variant a host text of
// its own. Checks the answer and returns whether the call succeeded.
bool ExpectAnswer(TestSession& s, std::u16string_view method, const Answer& answer,
                  std::vector<std::pair<int, V8Variant>> inputs = {});
