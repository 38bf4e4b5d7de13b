// The registry of add-in classes, built directly.
#include <gtest/gtest.h>

#include "v8napi.h"

namespace {

// Checks how the registry builds up from nothing: a TClassRegList takes classes, a TClassReg takes
// methods and properties, and a TDefParamList takes default values. Probe lends the factory and
// the three member signatures that registration needs; the tests pass the addresses and call none
// of them directly. The adders return raw pointers, which the tests compare with the entries that
// the public lists hold.
class Probe : public TV8UserObject {
public:
    static TV8UserObject* Create() { return new Probe; }
    bool Func(PV8Variant, PV8ParamArray, int32_t) { return true; }
    bool Proc(PV8ParamArray, int32_t) { return true; }
    bool Prop(PV8Variant, bool) { return true; }
};

TEST(Registry, ClassNamesAreJoinedByBars) {
    TClassRegList list;
    EXPECT_EQ(list.ClassNames, u"");
    list.RegisterClass(&Probe::Create, u"ExtA", u"A");
    EXPECT_EQ(list.ClassNames, u"A");
    list.RegisterClass(&Probe::Create, u"ExtB", u"B");
    EXPECT_EQ(list.ClassNames, u"A|B");
    // The same name twice is two entries, named twice.
    list.RegisterClass(&Probe::Create, u"ExtA", u"A");
    EXPECT_EQ(list.ClassNames, u"A|B|A");
    EXPECT_EQ(list.ClassCount, 3);
    EXPECT_EQ(list.ClassList.size(), 3u);
    EXPECT_EQ(list.ClassList[1]->RegisterExtensionAs, u"ExtB");
}

TEST(Registry, MethodsAndPropertiesCountFromZero) {
    TClassRegList list;
    TClassReg* cls = list.RegisterClass(&Probe::Create, u"Ext", u"C");
    TMethReg* f = cls->AddFunc(u"F", u"Ф", &Probe::Func, 2);
    TMethReg* p = cls->AddProc(u"P", u"П", &Probe::Proc, 1);
    cls->AddProp(u"X", u"Икс", true, false, &Probe::Prop);
    EXPECT_EQ(cls->MethCount, 2);
    EXPECT_EQ(cls->PropCount, 1);
    // AddFunc and AddProc share one list, numbered in the order of the calls, so F is 0 and P is
    // 1, while the property counts in a list of its own.
    EXPECT_EQ(cls->MethList[0].get(), f);
    EXPECT_EQ(cls->MethList[1].get(), p);
    EXPECT_TRUE(f->IsFunction);
    EXPECT_FALSE(p->IsFunction);
    EXPECT_EQ(f->ParamCount, 2);
    EXPECT_EQ(f->MethNameLoc, u"Ф");
    EXPECT_EQ(f->DefParams.ValueCount, 0);
    EXPECT_TRUE(cls->PropList[0]->IsReadable);
    EXPECT_FALSE(cls->PropList[0]->IsWritable);
}

TEST(Registry, DefaultValueAddersStoreTheirTypeCodes) {
    TDefParamList list;
    // Named arrays, because the checks below compare addresses: the entry must hold the caller's
    // pointer, not a copy of the text.
    static const char16_t wide[] = u"wide";
    static const char narrow[] = "narrow";
    list.AddInt(7, 1);
    list.AddUInt(0xFFFFFFFFu, 2);
    list.AddDouble(2.5, 3);
    list.AddDate(45000.25, 4);
    list.AddBool(true, 5);
    list.AddWString(wide, 6);
    list.AddAString(narrow, 7);
    list.AddAString(nullptr, 8);
    ASSERT_EQ(list.ValueCount, 8);
    EXPECT_EQ(list.TempParam, &list.Values.back().Value);

    const uint32_t types[] = {VTYPE_I4, VTYPE_UI4, VTYPE_R8, VTYPE_DATE,
                              VTYPE_BOOL, VTYPE_PWSTR, VTYPE_PSTR, VTYPE_PSTR};
    for (int i = 0; i < 8; ++i) {
        // The adders take parameter numbers from 1 and store them from 0, so 1 to 8 become 0 to 7.
        EXPECT_EQ(list.Values[i].Num, i) << i;
        EXPECT_EQ(list.Values[i].Value.vt, types[i]) << i;
    }
    EXPECT_EQ(list.Values[0].Value.lVal, 7);
    EXPECT_EQ(list.Values[1].Value.ulVal, 0xFFFFFFFFu);
    EXPECT_EQ(list.Values[2].Value.dblVal, 2.5);
    EXPECT_EQ(list.Values[3].Value.date, 45000.25);
    EXPECT_TRUE(list.Values[4].Value.bVal);
    EXPECT_EQ(list.Values[5].Value.pwstrVal, wide);
    EXPECT_EQ(list.Values[5].Value.wstrLen, 4u);
    EXPECT_EQ(list.Values[6].Value.pstrVal, narrow);
    EXPECT_EQ(list.Values[6].Value.strLen, 6u);
    EXPECT_EQ(list.Values[7].Value.pstrVal, nullptr);
    EXPECT_EQ(list.Values[7].Value.strLen, 0u);
}

TEST(Registry, AddParamStartsEmpty) {
    TDefParamList list;
    V8Variant* value = list.AddParam(3);
    // Num comes from the argument, 3 less 1, not from the entry's place, which is 0.
    EXPECT_EQ(list.Values[0].Num, 2);
    EXPECT_EQ(value->vt, VTYPE_EMPTY);
    EXPECT_EQ(value->pstrVal, nullptr);
}

}  // namespace
