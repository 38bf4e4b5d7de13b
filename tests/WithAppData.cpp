// Runs a program with APPDATA taken from VESTREL_TEST_APPDATA, so that a test
// keeps its registers in a folder of its own. Wine sets APPDATA from the
// prefix's registry for a process started from Unix, whatever the Unix
// environment says, but a process started by a Windows one inherits its
// environment. Usage: with_appdata.exe PROGRAM [ARG...]
#include <windows.h>

#include <cstdio>

int main() {
    wchar_t folder[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"VESTREL_TEST_APPDATA", folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || !SetEnvironmentVariableW(L"APPDATA", folder)) {
        std::fputs("with_appdata: VESTREL_TEST_APPDATA is not set\n", stderr);
        return 125;
    }
    // The rest of our own command line, quoted as it came, is the program's.
    wchar_t* rest = GetCommandLineW();
    for (bool quoted = false; *rest != 0 && (quoted || (*rest != L' ' && *rest != L'\t')); ++rest)
        if (*rest == L'"') quoted = !quoted;
    while (*rest == L' ' || *rest == L'\t') ++rest;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, rest, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "with_appdata: cannot start the program (error %lu)\n",
                     GetLastError());
        return 126;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
