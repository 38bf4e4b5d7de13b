#include "TestSession.h"

#include <cstdio>
#include <cstdlib>

V8Library& TestLibrary() {
    static V8Library library(DefaultLibraryPath());
    if (!library.Loaded()) {
        // Every test would call through null exports: stop here instead.
        std::fprintf(stderr, "%s\n", library.Error().c_str());
        std::exit(1);
    }
    return library;
}

CallResult::CallResult(CallResult&& other) noexcept
    : memory(other.memory), ok(other.ok), ret(other.ret), params(std::move(other.params)) {
    other.memory = nullptr;
    other.params.clear();
}

CallResult::~CallResult() {
    if (memory == nullptr) return;
    memory->Release(ret);
    for (V8Variant& p : params) memory->Release(p);
}

namespace {
// A stand-in for the platform's connection: the library only keeps it.
TV8AddInDefBaseTable connectionTable{};
TV8AddInDefBase connection{&connectionTable};
}  // namespace

TestSession::TestSession() : object(TestLibrary(), u"TMyClass") {
    EXPECT_TRUE(object.Created());
    if (!object.Created()) return;
    EXPECT_TRUE(object.Init(&connection));
    EXPECT_TRUE(object.SetMemManager(memory.Manager()));
}

TestSession::~TestSession() {
    if (object.Created()) {
        object.Done();
        object.Destroy();
    }
    EXPECT_EQ(memory.Problems(), "");
}

v8long TestSession::Method(std::u16string_view name) {
    std::u16string z(name);
    return object.FindMethod(z.c_str());
}

CallResult TestSession::Call(std::u16string_view name, std::vector<V8Variant> params) {
    CallResult result;
    result.memory = &memory;
    result.params = std::move(params);
    v8long method = Method(name);
    EXPECT_GE(method, 0) << "no method " << std::string(name.begin(), name.end());
    result.ok = object.CallAsFunc(method, &result.ret, result.params.data(),
                                  static_cast<v8long>(result.params.size()));
    return result;
}

CallResult TestSession::CallWithEmpty(std::u16string_view name) {
    v8long method = Method(name);
    return Call(name, std::vector<V8Variant>(static_cast<size_t>(object.GetNParams(method)),
                                             HostEmpty()));
}
