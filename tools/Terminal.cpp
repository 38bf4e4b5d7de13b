#include "Terminal.h"

#include "HostError.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "../platform/unicode.h"

void PrepareTerminal() {
    // No CR before every LF: a pipe gets what every other build writes.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
}

void WriteText(std::FILE* stream, std::string_view utf8) {
    std::fflush(stream);
    HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    // A console takes bytes in its own code page, and a character split over
    // two writes is lost; characters go through whole.
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::u16string wide = Utf8ToUtf16(utf8);
        DWORD done = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
        return;
    }
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}
#else
void PrepareTerminal() {}

void WriteText(std::FILE* stream, std::string_view utf8) {
    std::fwrite(utf8.data(), 1, utf8.size(), stream);
    std::fflush(stream);
}
#endif

bool ReadStandardInput(std::string& bytes) {
    static bool taken = false;
    if (taken) throw UsageError("the standard input can be read once only: by one @- or by script -");
    taken = true;
    char piece[64 * 1024];
    for (size_t got; (got = std::fread(piece, 1, sizeof piece, stdin)) > 0;) bytes.append(piece, got);
    return !std::ferror(stdin);
}
