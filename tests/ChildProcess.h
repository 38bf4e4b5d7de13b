// Another program, started with its standard output on a pipe to us, for the
// tests that need more than one process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();  // kills it if it still runs

    bool Started() const { return process_ != -1; }
    // The next line it wrote, without its line end; false once its output ends.
    bool ReadLine(std::string& line);
    // Ends it at once, wherever it is.
    void Kill();
    // Waits for its end; its exit code, or -1 for one that was killed.
    int Wait();

private:
    // Handles on Windows; a process id and a descriptor on POSIX; -1 for none.
    intptr_t process_ = -1;
    intptr_t output_ = -1;
    std::string pending_;
    bool ended_ = false;
    int code_ = -1;
};
