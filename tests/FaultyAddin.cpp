// An add-in that misbehaves on request, so that a host's handling of a refused
// call, a leaked block and an object that will not come up shows. FAULTY_ADDIN
// set to no-object makes GetClassObject fail, set to no-start makes Init fail.
// It takes a register as a driver does (SetParameter, Open) and tells why it
// refused through GetLastError.
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "v8napi.h"

namespace {

bool Mode(const char* mode) {
    const char* chosen = std::getenv("FAULTY_ADDIN");
    return chosen != nullptr && std::strcmp(chosen, mode) == 0;
}

class Faulty : public TV8UserObject {
public:
    static TV8UserObject* Create() {
        if (Mode("no-object")) throw std::runtime_error("no object today");
        return new Faulty;
    }
    bool Init() override { return !Mode("no-start"); }
    bool SetParameter(PV8Variant RetValue, PV8ParamArray, int32_t) {
        V8SetBool(RetValue, true);
        return true;
    }
    bool Open(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
        V8SetString(&Params[0], "faulty");
        V8SetBool(RetValue, true);
        return true;
    }
    bool GetLastError(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
        V8SetString(&Params[0], "refused on purpose");
        V8SetInt(RetValue, 7);
        return true;
    }
    bool Refuse(PV8Variant, PV8ParamArray, int32_t) { return false; }
    // Takes a block from the host and never gives it back.
    bool Leak(PV8Variant, PV8ParamArray, int32_t) {
        V8AllocWideString(u"kept");
        return true;
    }
};

struct Library {
    Library() {
        V8BridgeLoad();
        TClassReg* cls = V8ClassList()->RegisterClass(&Faulty::Create, u"TFaulty", u"TMyClass");
        cls->AddFunc(u"SetParameter", u"УстановитьПараметр", &Faulty::SetParameter, 2);
        cls->AddFunc(u"Open", u"Подключить", &Faulty::Open, 1);
        cls->AddFunc(u"GetLastError", u"ОписаниеОшибки", &Faulty::GetLastError, 1);
        cls->AddFunc(u"Refuse", u"Отказать", &Faulty::Refuse, 0);
        cls->AddFunc(u"Leak", u"Утечь", &Faulty::Leak, 0);
    }
    ~Library() { V8BridgeUnload(); }
} library;

}  // namespace
