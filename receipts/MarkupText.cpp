#include "MarkupText.h"

void AppendMarkupEscaped(std::string& out, std::string_view text) {
    // Runs without a character to escape go in whole.
    for (size_t at = 0; at < text.size();) {
        size_t special = text.find_first_of("&<>\"", at);
        if (special == std::string_view::npos) special = text.size();
        out.append(text.substr(at, special - at));
        if (special == text.size()) break;
        switch (text[special]) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += "&quot;";
        }
        at = special + 1;
    }
}

std::string MarkupEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendMarkupEscaped(out, text);
    return out;
}
