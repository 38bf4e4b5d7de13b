#include "MarkupText.h"

void AppendMarkupEscaped(std::string& out, std::string_view text) {
    // Runs without a character to escape go in whole; one pass over the text,
    // as find_first_of searched its set once for every character.
    size_t run = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        std::string_view reference;
        switch (text[at]) {
            case '&': reference = "&amp;"; break;
            case '<': reference = "&lt;"; break;
            case '>': reference = "&gt;"; break;
            case '"': reference = "&quot;"; break;
            default: continue;
        }
        out.append(text.substr(run, at - run)).append(reference);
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
