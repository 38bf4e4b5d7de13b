#include "MarkupText.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kEscaped = 1ULL << '&' | 1ULL << '<' | 1ULL << '>' | 1ULL << '"';
constexpr uint64_t kOnes = ~uint64_t{0} / 255;  // a one in every byte

// Whether one of the eight bytes at `at` is one to escape: a byte equal to c
// is a zero byte of the word xor c in every byte. The page escapes every
// slip, most of it with none, so it is judged a word at a time.
bool HoldsEscaped(const char* at) {
    uint64_t word;
    std::memcpy(&word, at, sizeof word);
    uint64_t zero = 0;
    for (unsigned char c : {'&', '<', '>', '"'}) {
        uint64_t with = word ^ kOnes * c;
        zero |= (with - kOnes) & ~with;
    }
    return zero & kOnes << 7;
}

}  // namespace

void AppendMarkupEscaped(std::string& out, std::string_view text) {
    // Runs without a character to escape go in whole.
    size_t run = 0;
    for (size_t at = 0; at < text.size();) {
        if (text.size() - at >= 8 && !HoldsEscaped(text.data() + at)) {
            at += 8;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(text[at++]);
        if (c >= 64 || !(kEscaped >> c & 1)) continue;
        out.append(text.substr(run, at - 1 - run));
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += "&quot;";
        }
        run = at;
    }
    out.append(text.substr(run));
}

std::string MarkupEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    AppendMarkupEscaped(out, text);
    return out;
}
