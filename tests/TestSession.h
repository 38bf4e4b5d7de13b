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

class TestSession {
public:
    TestSession();
    ~TestSession();

    HostMemory memory;
    V8Object object;

    v8long Method(std::u16string_view name);
    // Calls a method by name through CallAsFunc with the given parameters;
    // the return variant starts out empty.
    CallResult Call(std::u16string_view name, std::vector<V8Variant> params = {});
    // As Call, with the method's registered number of empty parameters.
    CallResult CallWithEmpty(std::u16string_view name);

    V8Variant Text(std::string_view bytes) { return HostAnsiText(memory, bytes); }
    V8Variant Wide(std::u16string_view text) { return HostWideText(memory, text); }
};
