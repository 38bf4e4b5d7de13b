/*
 * Starts a program with its standard output on a pipe and hands that output back line by line,
 * through CreateProcessW on Windows and posix_spawn elsewhere. A failed start leaves process_ at
 * -1, which the destructor, ReadLine, Kill and Wait test first, so they do nothing on such an
 * object. ReadLine gathers raw pieces in pending_ and cuts lines out of it. Wait sets ended_ and
 * keeps the exit code in code_; from then on Kill sends nothing, since the system may have given
 * the process id to another program.
 */
#include "ChildProcess.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "unicode.h"

namespace {

#if defined(_WIN32)
HANDLE AsHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }
#endif

// Reads what is there, or waits for more; 0 at the end of the output.
long ReadSome(intptr_t output, char* buffer, unsigned long size) {
#if defined(_WIN32)
    // ReadFile fails with a broken pipe once the last write end is closed, so a failure counts as
    // the end of the output.
    DWORD got = 0;
    return ReadFile(AsHandle(output), buffer, size, &got, nullptr) ? static_cast<long>(got) : 0;
#else
    for (;;) {
        ssize_t got = read(static_cast<int>(output), buffer, size);
        if (got < 0 && errno == EINTR) continue;
        return got > 0 ? static_cast<long>(got) : 0;
    }
#endif
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
#if defined(_WIN32)
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherited, 0)) return;
    // The pipe was made inheritable for the sake of the write end; the child must not get the read
    // end as well.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    std::string line = "\"" + program + "\"";
    for (const std::string& arg : args) line += " \"" + arg + "\"";
    // CreateProcessW may write into its command line, so it gets the buffer of a string of our
    // own.
    std::u16string wideLine = Utf8ToUtf16(line);
    std::u16string wideProgram = Utf8ToUtf16(program);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    bool started = CreateProcessW(reinterpret_cast<const wchar_t*>(wideProgram.c_str()),
                                  reinterpret_cast<wchar_t*>(wideLine.data()), nullptr, nullptr,
                                  TRUE, 0, nullptr, nullptr, &startup, &info);
    // Only the child may hold the write end, or the pipe never ends.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return;
    }
    CloseHandle(info.hThread);
    process_ = reinterpret_cast<intptr_t>(info.hProcess);
    output_ = reinterpret_cast<intptr_t>(readEnd);
#else
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy on descriptor 1 does not carry O_CLOEXEC, so it outlives the exec, while both
    // original ends close in the child.
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (failed != 0) {
        close(ends[0]);
        return;
    }
    process_ = pid;
    output_ = ends[0];
#endif
}

ChildProcess::~ChildProcess() {
    if (process_ == -1) return;
    if (!ended_) {
        // Kill comes first, or Wait would last as long as the child cares to run. The wait also
        // reaps the child on POSIX, which would otherwise stay a zombie.
        Kill();
        Wait();
    }
#if defined(_WIN32)
    CloseHandle(AsHandle(output_));
    CloseHandle(AsHandle(process_));
#else
    close(static_cast<int>(output_));
#endif
}

bool ChildProcess::ReadLine(std::string& line) {
    if (process_ == -1) return false;
    for (;;) {
        size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            // A program in text mode on Windows ends lines with "\r\n": "ok\r\n" becomes "ok".
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        long got = ReadSome(output_, buffer, sizeof buffer);
        // A last line cut short by a kill is no line.
        if (got == 0) return false;
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

void ChildProcess::Kill() {
    if (process_ == -1 || ended_) return;
#if defined(_WIN32)
    TerminateProcess(AsHandle(process_), 137);
#else
    kill(static_cast<pid_t>(process_), SIGKILL);
#endif
}

int ChildProcess::Wait() {
    if (process_ == -1 || ended_) return code_;
#if defined(_WIN32)
    WaitForSingleObject(AsHandle(process_), INFINITE);
    ended_ = true;
    DWORD code = 0;
    GetExitCodeProcess(AsHandle(process_), &code);
    // 137 is the code Kill passes to TerminateProcess; it becomes -1, as a death by signal does on
    // POSIX.
    code_ = code == 137 ? -1 : static_cast<int>(code);
    return code_;
#else
    int status = 0;
    // A signal to this process may interrupt the wait before the child has ended.
    while (waitpid(static_cast<pid_t>(process_), &status, 0) < 0 && errno == EINTR) {
    }
    ended_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return code_;
#endif
}
