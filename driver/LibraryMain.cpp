// The library's main routine: the bridge comes up, then the driver registers.
#include "Vestrel.h"

namespace {

struct Library {
    Library() {
        // Nothing may leave a constructor that runs while the host loads us.
        try {
            V8BridgeLoad();
            RegisterVestrel(*V8ClassList());
        } catch (...) {
            // A half-registered class would offer methods it lacks: offer none.
            if (TClassRegList* list = V8ClassList()) *list = TClassRegList();
        }
    }
    ~Library() { V8BridgeUnload(); }
} library;

}  // namespace
