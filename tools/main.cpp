// vestrel-host's entry: the arguments in UTF-8 on every system.
#include <string>
#include <vector>

#include "HostCommand.h"
#include "Terminal.h"

#if defined(_WIN32)
#include "../platform/unicode.h"

// Wide, so that no argument goes through the ANSI code page.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
    PrepareTerminal();
    return RunHost(args);
}
#else
int main(int argc, char** argv) {
    PrepareTerminal();
    return RunHost(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
