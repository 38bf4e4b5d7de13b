// A host of its own for the test on an older system: built there with that
// system's compiler, it loads the library given and runs a shift with a
// receipt as the subsystem does, and prints every answer, to be compared with
// the same host's answers on the build machine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostMemory.h"
#include "HostValues.h"
#include "V8Host.h"
#include "unicode.h"

namespace {

const char kCashier[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><InputParameters>"
    "<Parameters CashierName=\"Иванова А. П.\"/></InputParameters>";
const char kReceipt[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CheckPackage>"
    "<Parameters CashierName=\"Иванова А. П.\" OperationType=\"1\" TaxVariant=\"0\"/>"
    "<Positions><FiscalString Name=\"Хлеб ржаной\" Quantity=\"2\" PriceWithDiscount=\"22.50\" "
    "AmountWithDiscount=\"45\" VATRate=\"none\"/></Positions><Payments Cash=\"50\"/></CheckPackage>";

std::string Shown(const V8Variant& value) {
    switch (V8TypeOf(value)) {
        case VTYPE_EMPTY: return "empty";
        case VTYPE_I4: return "int:" + std::to_string(value.lVal);
        case VTYPE_BOOL: return value.bVal ? "bool:true" : "bool:false";
        case VTYPE_R8: return "double:" + std::to_string(value.dblVal);
        case VTYPE_PSTR: return "str:" + AnsiOf(value);
        case VTYPE_PWSTR: return "wstr:" + Utf16ToUtf8(WideOf(value));
        default: return "type " + std::to_string(V8TypeOf(value));
    }
}

class Session {
public:
    explicit Session(V8Library& library) : object_(library, u"TMyClass") {}
    ~Session() { Finish(); }

    bool Start() {
        return object_.Created() && object_.Init(HostConnection()) &&
               object_.SetMemManager(memory_.Manager());
    }

    // Calls a method with the given leading parameters, the rest empty, and
    // prints what it gave back; returns its parameters' values.
    std::vector<std::string> Call(const std::u16string& name, std::vector<V8Variant> given) {
        v8long method = object_.FindMethod(name.c_str());
        std::vector<V8Variant> params = given;
        if (method >= 0) params.resize(static_cast<size_t>(object_.GetNParams(method)), HostEmpty());
        V8Variant ret = HostEmpty();
        bool called = method >= 0 &&
                      object_.CallAsFunc(method, &ret, params.data(), static_cast<v8long>(params.size()));
        std::printf("%s: %s, returns %s\n", Utf16ToUtf8(name).c_str(), called ? "called" : "failed",
                    Shown(ret).c_str());
        std::vector<std::string> values;
        for (size_t i = 0; i < params.size(); ++i) {
            values.push_back(Shown(params[i]));
            std::printf("  %zu %s\n", i, values.back().c_str());
            memory_.Release(params[i]);
        }
        memory_.Release(ret);
        return values;
    }

    V8Variant Text(const std::string& bytes) { return HostAnsiText(memory_, bytes); }
    V8Variant Wide(const std::string& utf8) { return HostWideText(memory_, Utf8ToUtf16(utf8)); }

    // Done and destroyed; every block the library took from the host handed back.
    bool Finish() {
        if (!object_.Created()) return true;
        object_.Done();
        object_.Destroy();
        std::string problems = memory_.Problems();
        if (!problems.empty()) std::fprintf(stderr, "%s\n", problems.c_str());
        return problems.empty();
    }

private:
    HostMemory memory_;
    V8Object object_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    V8Library library(argv[1]);
    if (!library.Loaded()) {
        std::fprintf(stderr, "%s\n", library.Error().c_str());
        return 1;
    }
    Session s(library);
    if (!s.Start()) {
        std::fprintf(stderr, "the driver object could not be made\n");
        return 1;
    }
    s.Call(u"SetParameter", {s.Text("NPP"), HostInt(1)});
    std::string device = s.Call(u"Open", {}).at(0);
    device = device.substr(device.find(':') + 1);
    s.Call(u"OpenShift", {s.Wide(device), s.Text(kCashier)});
    s.Call(u"ProcessCheck", {s.Wide(device), HostBool(false), s.Text(kReceipt)});
    s.Call(u"CloseShift", {s.Wide(device), s.Text(kCashier)});
    s.Call(u"Close", {s.Wide(device)});
    bool clean = s.Finish();

    // With no profile to keep a register in, Open is refused by an exception
    // thrown and caught inside the library: its unwinder at work.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    Session unkept(library);
    if (!unkept.Start()) return 1;
    unkept.Call(u"SetParameter", {unkept.Text("NPP"), HostInt(2)});
    unkept.Call(u"Open", {});
    unkept.Call(u"GetLastError", {});
    return clean && unkept.Finish() ? 0 : 1;
}
