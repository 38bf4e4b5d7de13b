/*
 * Reads the whole script into memory, cuts it at line feeds and hands each line to SplitWords,
 * keeping the lines that yield words. SplitWords knows nothing of files, so ReadScript catches its
 * UsageError and throws it again with the script's name and the line number in front.
 */
#include "ScriptFile.h"

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "HostError.h"
#include "Terminal.h"

std::vector<std::string> SplitWords(std::string_view line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // A # that starts a word starts a comment, as in the shell.
        if (c == '#' && !inWord) break;
        // Set before the quotes are looked at, so that '' makes an empty word instead of none.
        // Parts that touch join: a'b c'd is the one word ab cd.
        inWord = true;
        // A backslash that ends the line has nothing to escape and is kept as it is.
        if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
        } else if (c == '\'' || c == '"') {
            size_t end = i + 1;
            for (; end < line.size() && line[end] != c; ++end) {
                if (c == '"' && line[end] == '\\' && end + 1 < line.size() &&
                    (line[end + 1] == '"' || line[end + 1] == '\\'))
                    ++end;
                word += line[end];
            }
            if (end == line.size()) throw UsageError(std::string("a ") + c + " left open");
            i = end;
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

std::vector<ScriptLine> ReadScript(const std::string& file) {
    std::string text;
    if (file == "-") {
        if (!ReadStandardInput(text)) throw HostError("cannot read the script from the standard input");
    } else if (PlatformReadFile(Utf8ToUtf16(file), text) != PlatformRead::Done) {
        throw HostError("cannot read the script " + file);
    }
    // A UTF-8 byte order mark would otherwise become part of the first word.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::vector<ScriptLine> lines;
    size_t number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Blank and comment lines count too, so that an error names the line an editor shows.
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        try {
            std::vector<std::string> words = SplitWords(line);
            if (!words.empty()) lines.push_back({number, std::move(words)});
        } catch (const UsageError& error) {
            throw UsageError(file + " line " + std::to_string(number) + ": " + error.what());
        }
    }
    return lines;
}
