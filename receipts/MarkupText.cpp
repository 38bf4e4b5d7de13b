#include "MarkupText.h"

#include <cstdint>

void AppendMarkupEscaped(std::string& out, std::string_view text) {
    // Runs without a character to escape go in whole; a character is judged by
    // one test, as the page escapes every slip.
    constexpr uint64_t kEscaped = 1ULL << '&' | 1ULL << '<' | 1ULL << '>' | 1ULL << '"';
    size_t run = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        if (c >= 64 || !(kEscaped >> c & 1)) continue;
        out.append(text.substr(run, at - run));
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += "&quot;";
        }
        run = at + 1;
    }
    out.append(text.substr(run));
}

std::string MarkupEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendMarkupEscaped(out, text);
    return out;
}
