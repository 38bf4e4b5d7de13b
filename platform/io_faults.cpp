// Only in the test build of the platform layer.
#include "io_faults.h"

#include "platform.h"

bool IoFaultAt(IoStep step) {
    static constexpr const char16_t* kNames[] = {u"write", u"flush", u"rename", u"folder-flush"};
    return PlatformGetEnv(u"VESTREL_IO_FAULT") == kNames[static_cast<int>(step)];
}
