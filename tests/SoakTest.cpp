// Many whole lifecycles of the driver object through the host: create, Init,
// setMemManager, every method, Done, DestroyObject. Every block the library
// takes from the host must come back, and LeakSanitizer watches its own heap.
#include <cstdlib>

#include "TempProfile.h"
#include "TestSession.h"

namespace {

int Cycles() {
    const char* text = std::getenv("VESTREL_SOAK_CYCLES");
    return text ? std::atoi(text) : 10000;
}

TEST(Soak, EveryMethodInManyLifecycles) {
    TempProfile profile;
    const int cycles = Cycles();
    for (int cycle = 0; cycle < cycles && !HasFailure(); ++cycle) {
        TestSession session;
        const v8long methods = session.object.GetNMethods();
        ASSERT_EQ(methods, 23);
        for (v8long m = 0; m < methods; ++m) {
            // Texts from the host in every parameter, so each output frees one first.
            std::vector<V8Variant> params;
            for (v8long p = 0; p < session.object.GetNParams(m); ++p)
                params.push_back(session.Text("host"));
            V8Variant ret = session.Text("host");
            EXPECT_TRUE(session.object.CallAsFunc(m, &ret, params.data(),
                                                  static_cast<v8long>(params.size())))
                << "method " << m << " in cycle " << cycle;
            session.memory.Release(ret);
            for (V8Variant& p : params) session.memory.Release(p);
        }
        WCHAR_T* name = nullptr;
        EXPECT_TRUE(session.object.RegisterExtensionAs(&name));
        session.memory.Free(name);
        session.memory.Free(const_cast<WCHAR_T*>(session.object.GetMethodName(0, 1)));
        // The session's end checks that every block came back exactly once.
    }
}

}  // namespace
