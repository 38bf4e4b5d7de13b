/*
 * Runs library objects as a host would and judges what their calls leave in variants and memory. A
 * session creates and initialises an object, normally hands it the session's own HostMemory, and
 * sends calls by name through CallAsFunc. A result points at that memory and releases its variants
 * there when it ends, so it must end before its session. The session asks for memory problems only
 * after the object is destroyed.
 */
#include "TestSession.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

V8Library& TestLibrary() {
    static V8Library library(DefaultLibraryPath());
    if (!library.Loaded()) {
        // Every test would call through null exports: stop here instead.
        std::fprintf(stderr, "%s\n", library.Error().c_str());
        std::exit(1);
    }
    return library;
}

std::string Shown(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, because a negative char would index digits below zero: byte 0xCA takes digits 12
    // and 10. The backslash is escaped too, so an escape cannot be mistaken for text.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

namespace {
::testing::AssertionResult HasType(const V8Variant& value, uint32_t type) {
    if (value.vt == type) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "type word " << value.vt << ", expected " << type;
}
}  // namespace

::testing::AssertionResult IsText(const HostMemory& memory, const V8Variant& value,
                                  std::string_view bytes) {
    if (auto typed = HasType(value, VTYPE_PSTR); !typed) return typed;
    if (!memory.Owns(value.pstrVal))
        return ::testing::AssertionFailure() << "the text is not in a block of the host";
    // Ownership is settled before the size is asked for, and the size then bounds the read of
    // bytes.size() + 1 below: "abc" needs a block of exactly 4.
    if (memory.BlockSize(value.pstrVal) != bytes.size() + 1)
        return ::testing::AssertionFailure() << "block of " << memory.BlockSize(value.pstrVal)
                                             << " bytes for a text of " << bytes.size();
    std::string_view got(value.pstrVal, bytes.size() + 1);
    if (got != std::string(bytes) + '\0' || value.strLen != bytes.size())
        return ::testing::AssertionFailure()
               << "got \"" << Shown(got) << "\" (strLen " << value.strLen << ")\nwant \""
               << Shown(bytes) << "\\x00\"";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsTextWithoutData(const V8Variant& value) {
    if (auto typed = HasType(value, VTYPE_PSTR); !typed) return typed;
    if (value.pstrVal != nullptr || value.strLen != 0)
        return ::testing::AssertionFailure() << "a text with data, strLen " << value.strLen;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsInt(const V8Variant& value, int32_t number) {
    if (auto typed = HasType(value, VTYPE_I4); !typed) return typed;
    if (value.lVal != number)
        return ::testing::AssertionFailure() << "value " << value.lVal << ", expected " << number;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IsBool(const V8Variant& value, bool truth) {
    if (auto typed = HasType(value, VTYPE_BOOL); !typed) return typed;
    if (value.value[0] != (truth ? 1 : 0))
        return ::testing::AssertionFailure() << "byte " << int(value.value[0]) << ", expected "
                                             << truth;
    return ::testing::AssertionSuccess();
}

CallResult::CallResult(CallResult&& other) noexcept
    : memory(other.memory), ok(other.ok), ret(other.ret), params(std::move(other.params)) {
    // With no memory pointer the moved-from result releases nothing, so the buffer of ret, which
    // both now point at, goes back once.
    other.memory = nullptr;
    other.params.clear();
}

CallResult::~CallResult() {
    if (memory == nullptr) return;
    memory->Release(ret);
    for (V8Variant& p : params) memory->Release(p);
}

TestSession::TestSession(Memory given) : TestSession(TestLibrary(), u"TMyClass", given) {}

TestSession::TestSession(V8Library& library, const WCHAR_T* className, Memory given)
    : object(library, className) {
    EXPECT_TRUE(object.Created());
    // A failed expectation does not leave the constructor, so this return keeps Init from an
    // object that was not created.
    if (!object.Created()) return;
    EXPECT_TRUE(object.Init(HostConnection()));
    if (given == Memory::Given) {
        EXPECT_TRUE(object.SetMemManager(memory.Manager()));
    }
}

TestSession::~TestSession() {
    // Done has to precede Destroy, and the memory is judged after both, since either may still
    // free blocks.
    if (object.Created()) {
        object.Done();
        object.Destroy();
    }
    EXPECT_EQ(memory.Problems(), "");
}

v8long TestSession::Method(std::u16string_view name) {
    // The copy supplies the terminating zero, which a view need not have.
    std::u16string z(name);
    return object.FindMethod(z.c_str());
}

CallResult TestSession::Call(std::u16string_view name, std::vector<V8Variant> params,
                             V8Variant ret) {
    CallResult result;
    result.memory = &memory;
    // The variants move in before the call, so CallAsFunc writes its outputs in place and the
    // destructor covers them even when the call fails.
    result.ret = ret;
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

V8Variant Sentinel() {
    V8Variant v;
    std::memset(&v, 0x5A, sizeof v);
    // The type is a number's, so the 0x5A bytes where a pointer would be must not be taken for a
    // buffer.
    v.vt = VTYPE_I4;
    return v;
}

bool SameBytes(const V8Variant& a, const V8Variant& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

::testing::AssertionResult IsRefused(TestSession& s, const CallResult& call,
                                     std::string_view reason) {
    if (!call.ok) return ::testing::AssertionSuccess();
    // A true result, or one that is no boolean at all, fails here; GetLastError is asked only
    // after a boolean false.
    if (!IsBool(call.ret, false)) return ::testing::AssertionFailure() << "the call succeeded";
    CallResult error = s.CallWithEmpty(u"GetLastError");
    std::string text = error.params.empty() ? std::string() : AnsiOf(error.params[0]);
    if (text.find(reason) == std::string::npos)
        return ::testing::AssertionFailure() << "GetLastError gives " << Shown(text);
    return ::testing::AssertionSuccess();
}

void LetGoBeforeHandChanges(TestSession& s) {
#if defined(_WIN32)
    EXPECT_TRUE(s.CallWithEmpty(u"Close").ok);
#else
    (void)s;
#endif
}
