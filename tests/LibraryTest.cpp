// The library's exports and object lifecycle, through our own host.
#include "TestSession.h"

namespace {

// Calls the library's exports through the one host object that TestLibrary() returns. The tests
// create driver objects by class name, look at their raw memory and hand them back. An object got
// from GetClassObject must go back through DestroyObject, which takes the address of the caller's
// pointer and sets it to null. Names() is the list that the first test expects, in that exact
// order.
std::u16string Names() { return TestLibrary().GetClassNames(); }

TEST(Library, LoadsAndListsTheDriverClasses) {
    ASSERT_TRUE(TestLibrary().Loaded()) << TestLibrary().Error();
    EXPECT_EQ(Names(), u"TMyClass|TMyClass3|TMyClass4");
}

TEST(Library, GetClassObjectMatchesTheNativeNameExactly) {
    V8Library& lib = TestLibrary();
    struct Case {
        const char16_t* name;
        v8long expected;
    };
    const Case cases[] = {
        {u"TMyClass", 1}, {u"TMyClass3", 1}, {u"TMyClass4", 1}, {u"tmyclass", 0}, {u"TMYCLASS", 0},
        {u"tmyclass4", 0}, {u"TVestrel", 0},
        {u"TMyClass ", 0}, {u"TMyClas", 0}, {u"", 0},
    };
    for (const Case& c : cases) {
        // A made-up address that is never followed. It tells a refused call, which must leave the
        // pointer alone, from one that sets it to null.
        void* sentinel = reinterpret_cast<void*>(0x1234);
        void* object = sentinel;
        EXPECT_EQ(lib.GetClassObject(c.name, &object), c.expected)
            << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
        if (c.expected == 1) {
            EXPECT_NE(object, sentinel);
            EXPECT_EQ(lib.DestroyObject(&object), 0);
        }
        // Null here comes from DestroyObject above; for a refused name the sentinel must still be
        // in place.
        EXPECT_EQ(object, c.expected ? nullptr : sentinel);
    }
}

TEST(Library, NullArgumentsAreRefused) {
    V8Library& lib = TestLibrary();
    void* object = nullptr;
    EXPECT_EQ(lib.GetClassObject(nullptr, &object), 0);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(lib.GetClassObject(u"TMyClass", nullptr), 0);
    EXPECT_EQ(lib.DestroyObject(nullptr), 0);
}

// Reads the object as seven pointers: three tables, a null, then the same pointer three times.
TEST(Library, InterfaceObjectLayout) {
    V8Library& lib = TestLibrary();
    void* object = nullptr;
    ASSERT_EQ(lib.GetClassObject(u"TMyClass", &object), 1);
    auto* words = static_cast<void**>(object);
    EXPECT_NE(words[0], nullptr);
    EXPECT_NE(words[1], nullptr);
    EXPECT_NE(words[2], nullptr);
    EXPECT_EQ(words[3], nullptr);
    EXPECT_NE(words[4], nullptr);
    EXPECT_EQ(words[5], words[4]);
    EXPECT_EQ(words[6], words[4]);
    // The host's destructor slots lead every table and stay empty.
    for (int k = 0; k < 3; ++k)
        for (int slot = 0; slot < V8_DESTRUCTOR_SLOTS; ++slot)
            EXPECT_EQ(static_cast<void**>(words[k])[slot], nullptr) << k << " " << slot;
#if !defined(_WIN32)
    // GCC's layout: offset to the whole object, then type information, before
    // each table's address point.
    for (int k = 0; k < 3; ++k) {
        const auto* table = static_cast<const intptr_t*>(words[k]);
        // Table k belongs to the part of the object k pointers in, so the way back to its start is
        // -8 * k bytes: 0, -8 and -16.
        EXPECT_EQ(table[-2], -8 * k) << k;
        EXPECT_EQ(table[-1], 0) << k;
    }
#endif
    EXPECT_EQ(lib.DestroyObject(&object), 0);
}

TEST(Library, ObjectsAreIndependentAndDestroyedOnce) {
    V8Library& lib = TestLibrary();
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(lib.GetClassObject(u"TMyClass", &first), 1);
    ASSERT_EQ(lib.GetClassObject(u"TMyClass", &second), 1);
    EXPECT_NE(first, second);
    // Word 4 is an object's own, unlike the tables.
    EXPECT_NE(static_cast<void**>(first)[4], static_cast<void**>(second)[4]);
    // The tables are shared by all objects.
    EXPECT_EQ(static_cast<void**>(first)[1], static_cast<void**>(second)[1]);

    EXPECT_EQ(lib.DestroyObject(&first), 0);
    EXPECT_EQ(first, nullptr);
    // The pointer is null by now, so this checks that destroying through it again is answered with
    // 0.
    EXPECT_EQ(lib.DestroyObject(&first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(lib.DestroyObject(&second), 0);
}

TEST(Library, SetPlatformCapabilitiesAlwaysAnswersOne) {
    // Includes zero, negative levels and the largest int32_t.
    for (int32_t level : {0, 1, 2, 3, -1, -100000, 2147483647})
        EXPECT_EQ(TestLibrary().SetPlatformCapabilities(level), 1) << level;
}

}  // namespace
