// Only in the test build of the platform layer.
#include "io_faults.h"

#include "platform.h"

bool IoFaultAt(IoStep step, std::u16string_view file) {
    // Indexed by the enum's value, so the names must keep IoStep's order.
    static constexpr std::u16string_view kNames[] = {u"write", u"flush", u"rename", u"folder-flush", u"cut"};
    std::u16string fault = PlatformGetEnv(u"VESTREL_IO_FAULT");
    std::u16string_view name = kNames[static_cast<int>(step)];
    if (fault == name) return true;
    // The size test keeps the index inside the string. "write@.db" fails writes to "/tmp/a.db";
    // "write@" matches every file.
    return fault.size() > name.size() && fault.starts_with(name) && fault[name.size()] == u'@' &&
           file.ends_with(std::u16string_view(fault).substr(name.size() + 1));
}
