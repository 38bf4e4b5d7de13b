// The library's main routine: the bridge comes up, then the driver registers.
#include "Vestrel.h"

namespace {

struct Library {
    Library() {
        V8BridgeLoad();
        try {
            RegisterVestrel(*V8ClassList());
        } catch (...) {
            // A half-registered class would offer methods it lacks: offer none.
            *V8ClassList() = TClassRegList();
        }
    }
    ~Library() { V8BridgeUnload(); }
} library;

}  // namespace
