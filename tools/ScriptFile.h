// A call script: one call a line in call's syntax, METHOD [ARG...], the words
// split as a shell splits them; `#` comments and blank lines are skipped.
#pragma once

#include <string>
#include <vector>

struct ScriptLine {
    size_t number;  // from 1, in the file
    std::vector<std::string> words;
};

// The script in FILE, or the standard input for "-". Throws HostError when it
// cannot be read, UsageError naming the line of a quote left open.
std::vector<ScriptLine> ReadScript(const std::string& file);

// Words parted by blanks; '...' keeps everything, "..." all but \" and \\,
// a backslash elsewhere the character after it, and a # that starts a word
// ends the line. Throws UsageError for a quote left open.
std::vector<std::string> SplitWords(std::string_view line);
