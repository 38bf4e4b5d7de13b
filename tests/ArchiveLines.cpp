/*
 * Splits an archive at its line feeds and swaps the time in a line for a fixed letter, so that
 * tests can compare whole lines. A time of another shape adds a test failure and leaves the line
 * unchanged.
 */
#include "ArchiveLines.h"

#include <gtest/gtest.h>

#include "TempProfile.h"

namespace {

std::string WithoutTime(std::string line) {
    const std::string key = "\"time\":\"";
    // A 9 stands for any digit. The closing quote belongs to the shape, so a fraction after the
    // seconds does not fit.
    const std::string_view shape = "9999-99-99T99:99:99\"";
    size_t at = line.find(key);
    bool fits = at != std::string::npos && line.size() >= at + key.size() + shape.size();
    for (size_t i = 0; fits && i < shape.size(); ++i) {
        char c = line[at + key.size() + i];
        fits = shape[i] == '9' ? c >= '0' && c <= '9' : c == shape[i];
    }
    if (!fits) {
        ADD_FAILURE() << "no local time to the second: " << line;
        return line;
    }
    return line.replace(at + key.size(), shape.size() - 1, "T");
}

}  // namespace

std::vector<std::string> ArchiveLines(const std::filesystem::path& archive) {
    std::string bytes = ReadBytes(archive).value_or("");
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(WithoutTime(bytes.substr(start, end - start)));
    return lines;
}
