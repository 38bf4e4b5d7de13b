// The setters, the copy and the clearing of host variants, on an object whose
// memory manager is our host's: every block must end up owned by a variant the
// host frees, or freed once by the library.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "HostMemory.h"
#include "HostValues.h"
#include "TestSession.h"
#include "v8napi.h"

namespace {

// Clears the whole variant, including value bytes the type does not use, because the tests compare
// variants with memcmp.
V8Variant Zeroed(uint32_t type) {
    V8Variant v;
    std::memset(&v, 0, sizeof v);
    v.vt = type;
    return v;
}

// Takes the size from the caller instead of stopping at a zero, so terminators and zeros inside a
// blob are compared too. Wide texts and blobs are read through pstrVal as well.
std::string BlockBytes(const V8Variant& v, size_t size) { return std::string(v.pstrVal, size); }

// A reference-counted interface that counts its releases.
struct CountedInterface {
    static uint32_t V8_CALL Release(V8Unknown* self) {
        // The cast works only while unknown is the first member, at the same address as the
        // struct.
        return static_cast<uint32_t>(++reinterpret_cast<CountedInterface*>(self)->releases);
    }
    // Only Release has an entry; the two before it are null, so library code under test cannot
    // take a reference through this table.
    static constexpr V8UnknownTable table = {nullptr, nullptr, &Release};
    V8Unknown unknown{&table};
    int releases = 0;
};

class ValueHelpers : public ::testing::Test {
protected:
    // The manager is set directly, with no session around the object. TearDown checks the memory
    // while the object is still alive, so each test must have released its own variants by then.
    ValueHelpers() { object.V8MM = memory.Manager(); }
    void TearDown() override { EXPECT_EQ(memory.Problems(), ""); }

    V8Variant HostText() { return HostAnsiText(memory, "the host's text"); }

    HostMemory memory;
    TV8UserObject object;
};

struct SetterCase {
    const char* what;
    std::function<bool(TV8UserObject&, V8Variant&)> set;
    // The variant the setter leaves, its pointer null; for texts also the
    // block's whole content.
    V8Variant expected;
    // No value means that the setter allocates nothing. That differs from an empty string, which
    // expects a block of size 0, as for the empty blob.
    std::optional<std::string> block;
};

template <class T>
V8Variant Plain(uint32_t type, T value) {
    V8Variant v = Zeroed(type);
    // Only the leading bytes of the value are filled and the rest stay zero, so a setter that
    // writes one byte over a sentinel without clearing first is caught.
    std::memcpy(v.value, &value, sizeof value);
    return v;
}

// The length counts characters, not bytes: a wide text of 2 has strLen 2 but a block of 6.
V8Variant Sized(uint32_t type, uint32_t length) {
    V8Variant v = Zeroed(type);
    v.strLen = length;
    return v;
}

std::vector<SetterCase> SetterCases() {
    using O = TV8UserObject;
    using V = V8Variant;
    // Wraps setters whose result is not used, so that every case can be called alike and reports
    // success.
    auto done = [](auto setter) {
        return [setter](O& o, V& v) {
            setter(o, v);
            return true;
        };
    };
    // Explicit lengths take in the literal's own terminator: "abc" with 4 is three letters and a
    // zero. The wide text is U+0401 U+0436 in little-endian order plus a two-byte zero, 6 bytes in
    // all. Blobs get no terminator, and a string with a zero inside is cut there, so 5 bytes
    // become 2.
    return {
        {"Bool true", done([](O& o, V& v) { o.V8SetBool(&v, true); }), Plain<uint8_t>(VTYPE_BOOL, 1), {}},
        {"Bool false", done([](O& o, V& v) { o.V8SetBool(&v, false); }), Plain<uint8_t>(VTYPE_BOOL, 0), {}},
        {"Int", done([](O& o, V& v) { o.V8SetInt(&v, -5); }), Plain<int32_t>(VTYPE_I4, -5), {}},
        {"UInt", done([](O& o, V& v) { o.V8SetUInt(&v, 0xFFFFFFFEu); }),
         Plain<uint32_t>(VTYPE_UINT, 0xFFFFFFFEu), {}},
        {"Double", done([](O& o, V& v) { o.V8SetDouble(&v, -2.5); }), Plain(VTYPE_R8, -2.5), {}},
        {"Date", done([](O& o, V& v) { o.V8SetDate(&v, 45000.25); }), Plain(VTYPE_DATE, 45000.25), {}},
        {"String", [](O& o, V& v) { return o.V8SetString(&v, "abc"); }, Sized(VTYPE_PSTR, 3),
         std::string("abc", 4)},
        {"String empty", [](O& o, V& v) { return o.V8SetString(&v, ""); }, Sized(VTYPE_PSTR, 0),
         std::string(1, '\0')},
        {"String of no data", [](O& o, V& v) { return o.V8SetString(&v, std::string_view{}); },
         Sized(VTYPE_PSTR, 0), std::string(1, '\0')},
        {"String bytes unchanged", [](O& o, V& v) { return o.V8SetString(&v, "\xCA\xCA\xD2"); },
         Sized(VTYPE_PSTR, 3), std::string("\xCA\xCA\xD2", 4)},
        {"String up to a zero byte",
         [](O& o, V& v) { return o.V8SetString(&v, std::string_view("ab\0cd", 5)); },
         Sized(VTYPE_PSTR, 2), std::string("ab", 3)},
        {"PChar", [](O& o, V& v) { return o.V8SetPChar(&v, "xyz"); }, Sized(VTYPE_PSTR, 3),
         std::string("xyz", 4)},
        {"PChar empty", [](O& o, V& v) { return o.V8SetPChar(&v, ""); }, Sized(VTYPE_PSTR, 0),
         std::string(1, '\0')},
        {"WString", [](O& o, V& v) { return o.V8SetWString(&v, u"Ёж"); }, Sized(VTYPE_PWSTR, 2),
         std::string("\x01\x04\x36\x04\0\0", 6)},
        {"WString empty", [](O& o, V& v) { return o.V8SetWString(&v, u""); },
         Sized(VTYPE_PWSTR, 0), std::string(2, '\0')},
        {"Blob", [](O& o, V& v) { return o.V8SetBlob(&v, "a\0b", 3); }, Sized(VTYPE_BLOB, 3),
         std::string("a\0b", 3)},
        {"Blob empty", [](O& o, V& v) { return o.V8SetBlob(&v, "", 0); }, Sized(VTYPE_BLOB, 0),
         std::string()},
    };
}

TEST_F(ValueHelpers, EverySetterClearsThenWrites) {
    for (const SetterCase& c : SetterCases()) {
        for (bool startsWithText : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (startsWithText ? ", over a text" : ", over garbage"));
            // Over a text the setter must free the old block; over the sentinel it must leave the
            // garbage pointer alone.
            V8Variant v = startsWithText ? HostText() : Sentinel();
            void* previous = v.pstrVal;

            EXPECT_TRUE(c.set(object, v));
            if (startsWithText) {
                EXPECT_FALSE(memory.Owns(previous)) << "the old text was not freed";
            }
            if (c.block) {
                // An assertion, not an expectation: the lines below read through this pointer.
                ASSERT_TRUE(memory.Owns(v.pstrVal)) << "not a block of the host";
                EXPECT_EQ(memory.BlockSize(v.pstrVal), c.block->size());
                EXPECT_EQ(BlockBytes(v, c.block->size()), *c.block);
            }
            // The block's address cannot be predicted, so it is nulled in a copy; every other byte
            // is then compared with the expected variant. The original keeps the pointer for
            // Release.
            V8Variant withoutBlock = v;
            if (c.block) withoutBlock.pstrVal = nullptr;
            EXPECT_TRUE(SameBytes(withoutBlock, c.expected));
            memory.Release(v);
        }
    }
}

TEST_F(ValueHelpers, NullTextOrDataLeavesTheVariantAsItWas) {
    V8Variant v = HostText();
    const V8Variant before = v;
    // Null input counts as success and skips even the clearing, so the length 5 has no effect and
    // the old text stays the variant's to release. An empty but non-null text or blob does replace
    // the old value.
    EXPECT_TRUE(object.V8SetPChar(&v, nullptr));
    EXPECT_TRUE(object.V8SetBlob(&v, nullptr, 5));
    EXPECT_TRUE(SameBytes(v, before));
    EXPECT_TRUE(memory.Owns(v.pstrVal));
    memory.Release(v);
}

TEST_F(ValueHelpers, RefusedBlockLeavesTheTypeWithNoData) {
    for (const SetterCase& c : SetterCases()) {
        if (!c.block) continue;
        SCOPED_TRACE(c.what);
        V8Variant v = HostText();
        void* previous = v.pstrVal;
        memory.RefuseAll();
        // The old text goes although the new one cannot be stored. The length is dropped with the
        // pointer: the "abc" case ends with strLen 0, not 3.
        EXPECT_FALSE(c.set(object, v));
        EXPECT_FALSE(memory.Owns(previous)) << "the old text was not freed";
        EXPECT_TRUE(SameBytes(v, Zeroed(c.expected.vt)));
        // HostText needs a block on the next round, so refusal must end here.
        memory.Accept();
    }
    memory.RefuseAll();
    EXPECT_EQ(object.V8AllocWideString(u"TVestrel"), nullptr);
}

TEST_F(ValueHelpers, WithoutAMemoryManagerTextsHaveNoData) {
    TV8UserObject unmanaged;
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.what);
        V8Variant v = Sentinel();
        // Without a manager, success is expected exactly from the setters that need no block.
        EXPECT_EQ(c.set(unmanaged, v), !c.block);
        EXPECT_TRUE(SameBytes(v, c.block ? Zeroed(c.expected.vt) : c.expected));
    }
    EXPECT_EQ(unmanaged.V8AllocWideString(u"TVestrel"), nullptr);

    V8Variant source = HostText();
    V8Variant dest = Sentinel();
    // The source's block belongs to the fixture's memory, which releases it below; the copying
    // object has no manager to get a second block from.
    unmanaged.V8CopyVar(&source, &dest);
    EXPECT_TRUE(SameBytes(dest, Zeroed(VTYPE_PSTR)));
    memory.Release(source);
}

TEST_F(ValueHelpers, ClearHandsBuffersBackAndZeroesEverything) {
    CountedInterface counted;
    struct Case {
        const char* what;
        V8Variant value;
        int releases;
    };
    V8Variant flagged = HostText();
    // The extra bit makes the type word differ from VTYPE_PSTR, so clearing must look at the type
    // code alone or the buffer would be left behind.
    flagged.vt |= 0x4000;
    V8Variant interfaceHeld = Zeroed(VTYPE_INTERFACE);
    interfaceHeld.pInterfaceVal = &counted.unknown;
    V8Variant noText = Zeroed(VTYPE_PSTR);
    // A length with a null pointer: the pointer has to decide whether there is anything to free.
    noText.strLen = 4;
    const Case cases[] = {
        {"PSTR", HostText(), 0},
        {"PWSTR", HostWideText(memory, u"wide"), 0},
        {"BLOB", [&] {
             V8Variant v = HostText();
             v.vt = VTYPE_BLOB;
             return v;
         }(), 0},
        {"PSTR with flags above the type code", flagged, 0},
        {"PSTR without a buffer", noText, 0},
        {"I4 and garbage", Sentinel(), 0},
        {"INTERFACE", interfaceHeld, 1},
        {"INTERFACE null", Zeroed(VTYPE_INTERFACE), 0},
    };
    // Taken by value because V8ClearVar writes to the variant and the table is const.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        void* buffer = c.value.pstrVal;
        // The counter is shared by all rows and never reset, so each row checks the difference.
        int releases = counted.releases;
        object.V8ClearVar(&c.value);
        EXPECT_TRUE(SameBytes(c.value, Zeroed(VTYPE_EMPTY)));
        EXPECT_FALSE(memory.Owns(buffer));
        EXPECT_EQ(counted.releases - releases, c.releases);
    }
}

TEST_F(ValueHelpers, CopyGivesDestBlocksOfItsOwn) {
    CountedInterface counted;
    V8Variant blob = HostText();
    blob.vt = VTYPE_BLOB;
    // Shorter than the text behind it, so the copy must take the 3 bytes "the" and add no
    // terminator.
    blob.strLen = 3;
    V8Variant interfaceHeld = Zeroed(VTYPE_INTERFACE);
    interfaceHeld.pInterfaceVal = &counted.unknown;
    V8Variant real = Plain(VTYPE_R8, 2.5);
    // A field outside the value itself, set to show that the copy carries the rest of the variant
    // over too.
    real.cbElements = 7;
    struct Case {
        const char* what;
        V8Variant source;
        std::optional<std::string> block;
    };
    const Case cases[] = {
        {"PSTR", HostAnsiText(memory, "abc"), std::string("abc", 4)},
        {"PWSTR", HostWideText(memory, u"Ёж"), std::string("\x01\x04\x36\x04\0\0", 6)},
        {"BLOB", blob, std::string("the")},
        {"PSTR without a buffer", Sized(VTYPE_PSTR, 4), {}},
        {"R8", real, {}},
        {"INTERFACE, no new reference", interfaceHeld, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        V8Variant source = c.source;
        const V8Variant before = source;
        V8Variant dest = Sentinel();
        size_t allocations = memory.Allocations();

        object.V8CopyVar(&source, &dest);
        EXPECT_TRUE(SameBytes(source, before));
        EXPECT_EQ(memory.Allocations(), allocations + (c.block ? 1 : 0));
        V8Variant destWithoutBlock = dest;
        if (c.block) {
            // A shared pointer would be freed twice, once through each variant.
            ASSERT_NE(dest.pstrVal, source.pstrVal);
            ASSERT_TRUE(memory.Owns(dest.pstrVal));
            EXPECT_EQ(memory.BlockSize(dest.pstrVal), c.block->size());
            EXPECT_EQ(BlockBytes(dest, c.block->size()), *c.block);
            // With the source's pointer put in, all the remaining bytes must match. The row
            // without a buffer therefore keeps its length of 4, unlike a copy that was refused a
            // block.
            destWithoutBlock.pstrVal = source.pstrVal;
        }
        EXPECT_TRUE(SameBytes(destWithoutBlock, source));
        if (c.block) memory.Release(dest);
        memory.Release(source);
    }
    EXPECT_EQ(counted.releases, 0);
}

TEST_F(ValueHelpers, CopyLeavesWhatDestHeld) {
    V8Variant source = HostAnsiText(memory, "abc");
    V8Variant dest = HostText();
    void* previous = dest.pstrVal;
    object.V8CopyVar(&source, &dest);
    EXPECT_TRUE(memory.Owns(previous));
    // V8CopyVar overwrites dest without clearing it, unlike the setters, so a caller has to free
    // what dest held. Here the saved pointer is the only way left to reach that block.
    memory.Free(previous);
    memory.Release(dest);
    memory.Release(source);
}

TEST_F(ValueHelpers, RefusedCopyHasNoData) {
    // Both texts are allocated when the list is built, before the first refusal.
    for (V8Variant source : {HostAnsiText(memory, "abc"), HostWideText(memory, u"abc")}) {
        V8Variant dest = Sentinel();
        memory.RefuseAll();
        object.V8CopyVar(&source, &dest);
        memory.Accept();
        EXPECT_TRUE(SameBytes(dest, Zeroed(source.vt)));
        memory.Release(source);
    }
}

// Reading up to a terminator would run past these arrays, so the copy must go by strLen and add
// the zero itself: 3 bytes become 4, and 2 wide characters become 6 bytes. The host does not own
// the sources, so only dest is released.
TEST_F(ValueHelpers, CopyReadsTheSourceByItsLength) {
    // Source texts of exactly their length, with nothing after them.
    auto narrow = std::make_unique<char[]>(3);
    std::memcpy(narrow.get(), "abc", 3);
    auto wide = std::make_unique<char16_t[]>(2);
    std::memcpy(wide.get(), u"Ёж", 4);
    V8Variant sources[] = {Sized(VTYPE_PSTR, 3), Sized(VTYPE_PWSTR, 2)};
    sources[0].pstrVal = narrow.get();
    sources[1].pwstrVal = wide.get();
    const std::string copies[] = {std::string("abc", 4), std::string("\x01\x04\x36\x04\0\0", 6)};
    for (int i = 0; i < 2; ++i) {
        V8Variant dest = Sentinel();
        object.V8CopyVar(&sources[i], &dest);
        ASSERT_TRUE(memory.Owns(dest.pstrVal));
        EXPECT_EQ(BlockBytes(dest, copies[i].size()), copies[i]);
        memory.Release(dest);
    }
}

TEST_F(ValueHelpers, CopyOfALengthPast32BitsGetsNoBlock) {
    char bytes[4] = "abc";
    // With the terminator these need 2^32, 2^32 and 2^33 bytes, and each would wrap to 0 in 32
    // bits. Only 4 bytes really stand behind the pointer, so the length must be turned down before
    // anything is allocated or read.
    for (auto [type, length] : {std::pair{VTYPE_PSTR, UINT32_MAX}, std::pair{VTYPE_PWSTR, 0x7FFFFFFFu},
                                std::pair{VTYPE_PWSTR, UINT32_MAX}}) {
        V8Variant source = Sized(type, length);
        source.pstrVal = bytes;
        V8Variant dest = Sentinel();
        size_t allocations = memory.Allocations();
        object.V8CopyVar(&source, &dest);
        EXPECT_EQ(memory.Allocations(), allocations) << type << " " << length;
        EXPECT_TRUE(SameBytes(dest, Zeroed(type))) << type << " " << length;
    }
}

TEST_F(ValueHelpers, AllocWideStringGivesAHostBlock) {
    for (std::u16string_view text : {std::u16string_view(u"TVestrel"), std::u16string_view(u""),
                                   std::u16string_view{}}) {
        WCHAR_T* block = object.V8AllocWideString(text);
        ASSERT_TRUE(memory.Owns(block));
        // Two bytes a character plus a two-byte zero: 18 for the 8 letters of TVestrel, and 2 for
        // the empty text and for the view with no data. The block belongs to no variant, so the
        // test frees it by pointer.
        EXPECT_EQ(memory.BlockSize(block), 2 * text.size() + 2);
        EXPECT_EQ(std::u16string_view(block, text.size() + 1), std::u16string(text) + u'\0');
        memory.Free(block);
    }
}

}  // namespace
