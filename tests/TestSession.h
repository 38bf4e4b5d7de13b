// A driver object as the platform uses it, for tests: created, initialised and
// given a memory manager, then done and destroyed with every block accounted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostMemory.h"
#include "HostValues.h"
#include "V8Host.h"

// The library beside the test program, loaded once for the whole program.
V8Library& TestLibrary();

// A variant of no text type whose every byte shows whether it was written.
V8Variant Sentinel();
bool SameBytes(const V8Variant& a, const V8Variant& b);

// What a call gave back; owns the variants and hands their buffers back to
// the host's memory manager when it goes.
struct CallResult {
    HostMemory* memory = nullptr;
    bool ok = false;
    V8Variant ret{};
    std::vector<V8Variant> params;

    CallResult() = default;
    CallResult(CallResult&& other) noexcept;
    CallResult& operator=(CallResult&&) = delete;
    ~CallResult();
};

// What a call left in a variant: a text in a block of the host (exactly the
// bytes, a zero byte and nothing more), a text that got no block, a number, a
// boolean.
::testing::AssertionResult IsText(const HostMemory& memory, const V8Variant& value,
                                  std::string_view bytes);
::testing::AssertionResult IsTextWithoutData(const V8Variant& value);
::testing::AssertionResult IsInt(const V8Variant& value, int32_t number);
::testing::AssertionResult IsBool(const V8Variant& value, bool truth);
// Bytes as C escapes, for messages.
std::string Shown(std::string_view bytes);

class TestSession {
public:
    enum class Memory { Given, NotGiven };

    // The driver object of the library beside the test program.
    explicit TestSession(Memory memory = Memory::Given);
    // An object of any class of the given library.
    TestSession(V8Library& library, const WCHAR_T* className, Memory memory = Memory::Given);
    ~TestSession();

    HostMemory memory;
    V8Object object;

    v8long Method(std::u16string_view name);
    // Calls a method by name through CallAsFunc with the given parameters and
    // return variant.
    CallResult Call(std::u16string_view name, std::vector<V8Variant> params = {},
                    V8Variant ret = HostEmpty());
    // As Call, with the method's registered number of empty parameters.
    CallResult CallWithEmpty(std::u16string_view name);

    V8Variant Text(std::string_view bytes) { return HostAnsiText(memory, bytes); }
    V8Variant Wide(std::u16string_view text) { return HostWideText(memory, text); }
};

// Under wine a file that an object holds open can be neither removed nor
// replaced by a Windows program, nor its folder removed: a test that changes
// the register's files by hand between two calls of one object has it let
// the register go first there (Close), as the platform does when it
// disconnects the equipment.
void LetGoBeforeHandChanges(TestSession& s);

// A call answered as a refused write. Either form passes: the call failing,
// or the call succeeding with false and GetLastError naming the reason.
::testing::AssertionResult IsRefused(TestSession& s, const CallResult& call,
                                     std::string_view reason);
