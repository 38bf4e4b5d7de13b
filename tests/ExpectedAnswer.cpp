/*
 * Fills every variant the test does not set with a host text of its own, makes the call, then
 * judges each variant on its own. Is compares a named one with its expected value, Untouched
 * compares any other with what was passed in. A mismatch is recorded and the remaining positions
 * are still checked. The returned bool is the call's own success, not the outcome of these checks.
 */
#include "ExpectedAnswer.h"

#include <algorithm>

#include "unicode.h"

::testing::AssertionResult Is(const HostMemory& memory, const V8Variant& value,
                              const Expected& expected) {
    switch (expected.type) {
        case VTYPE_PSTR: return IsText(memory, value, expected.text);
        case VTYPE_I4: return IsInt(value, expected.number);
        default: return IsBool(value, expected.number != 0);
    }
}


namespace {
// The variant as passed, and a text of the host's still in its block.
::testing::AssertionResult Untouched(const HostMemory& memory, const V8Variant& got,
                                     const V8Variant& given) {
    if (!SameBytes(got, given)) return ::testing::AssertionFailure() << "was changed";
    // Equal bytes do not show that the block behind the pointer still exists, so the host memory
    // is asked as well.
    if (given.vt == VTYPE_PSTR && !memory.Owns(given.pstrVal))
        return ::testing::AssertionFailure() << "its text was freed";
    return ::testing::AssertionSuccess();
}
}  // namespace

bool ExpectAnswer(TestSession& s, std::u16string_view method, const Answer& answer,
                  std::vector<std::pair<int, V8Variant>> inputs) {
    SCOPED_TRACE(Utf16ToUtf8(method));
    std::vector<V8Variant> given;
    // The extra position shows a write past the registered parameters: a method registered with 2
    // gets positions 0 to 2, and position 2 must come back untouched unless the answer names it.
    v8long count = s.object.GetNParams(s.Method(method)) + 1;
    for (v8long i = 0; i < count; ++i) {
        // Positions must lie below count to be used, and the first entry for a position wins.
        auto input = std::find_if(inputs.begin(), inputs.end(),
                                  [&](const auto& in) { return in.first == i; });
        given.push_back(input != inputs.end() ? input->second
                                              : s.Text("position " + std::to_string(i)));
    }
    V8Variant givenRet = s.Text("return value");
    CallResult got = s.Call(method, given, givenRet);

    if (answer.ret) EXPECT_TRUE(Is(s.memory, got.ret, *answer.ret)) << "return value";
    else EXPECT_TRUE(Untouched(s.memory, got.ret, givenRet)) << "return value";
    for (v8long i = 0; i < count; ++i) {
        auto output = std::find_if(answer.outputs.begin(), answer.outputs.end(),
                                   [&](const auto& o) { return o.first == i; });
        if (output != answer.outputs.end())
            EXPECT_TRUE(Is(s.memory, got.params[i], output->second)) << "position " << i;
        else
            EXPECT_TRUE(Untouched(s.memory, got.params[i], given[i])) << "position " << i;
    }
    return got.ok;
}
