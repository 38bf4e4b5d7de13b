/*
 * Reads a whole text into one JsonValue tree by recursive descent. ParseJson builds a Reader and
 * calls Whole, which reads one value and then insists that only blanks follow; Value calls itself
 * for members and items and leaves strings and numbers to String and Number. They all share one
 * position, which moves forward except for a single step back in String. Whatever goes wrong is
 * thrown as JsonFault and ends in ParseJson, so a half-read tree never reaches the caller.
 */
#include "Json.h"

#include <array>
#include <cstdint>

#include "../platform/unicode.h"
#include "Utf8.h"

namespace {

// Each level of nesting costs a stack frame of Value, hence the cap. The outermost value has depth
// 0; one at depth 65 fails as malformed text, not as beyond the bound.
constexpr int kMaxDepth = 64;

// True only when Value has counted too many values; every other fault leaves it false.
struct JsonFault {
    bool beyondBound = false;
};

// What ends a string's run of plain characters: its end, an escape, a control character.
constexpr std::array<bool, 256> kSpecial = [] {
    // Bytes from 0x80 up stay unmarked, so the bytes of multi-byte UTF-8 are copied as they stand.
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) special[c] = true;
    special['"'] = special['\\'] = true;
    return special;
}();

// Keeps a view of the text, which must outlive it, and serves one call of Whole, since position
// and count are never reset.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    JsonValue Whole() {
        JsonValue value = Value(0);
        SkipSpaces();
        if (pos_ != text_.size()) throw JsonFault{};
        return value;
    }

private:
    void SkipSpaces() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    char Take() {
        if (pos_ >= text_.size()) throw JsonFault{};
        return text_[pos_++];
    }

    // The blanks are skipped even when `c` does not follow.
    bool Skip(char c) {
        SkipSpaces();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    void Word(std::string_view word) {
        if (!text_.substr(pos_).starts_with(word)) throw JsonFault{};
        pos_ += word.size();
    }

    JsonValue Value(int depth) {
        if (depth > kMaxDepth) throw JsonFault{};
        // Containers count along with what they hold, names do not: [1,2] makes three values.
        if (++values_ > kJsonValueBound) throw JsonFault{true};
        SkipSpaces();
        if (pos_ >= text_.size()) throw JsonFault{};
        JsonValue value;
        char c = text_[pos_];
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++pos_;
            // The empty object has to be settled here: the loop below demands a name each time
            // round, which also refuses a trailing comma.
            if (Skip('}')) return value;
            do {
                SkipSpaces();
                if (Take() != '"') throw JsonFault{};
                std::string name = String();
                if (!Skip(':')) throw JsonFault{};
                value.names.push_back(std::move(name));
                value.values.push_back(Value(depth + 1));
            } while (Skip(','));
            if (!Skip('}')) throw JsonFault{};
        } else if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++pos_;
            if (Skip(']')) return value;
            do value.items.push_back(Value(depth + 1));
            while (Skip(','));
            if (!Skip(']')) throw JsonFault{};
        } else if (c == '"') {
            ++pos_;
            value.kind = JsonValue::Kind::String;
            value.text = String();
        } else if (c == 't' || c == 'f') {
            value.kind = JsonValue::Kind::Boolean;
            value.boolean = c == 't';
            Word(value.boolean ? "true" : "false");
        } else if (c == 'n') {
            // The kind is Null from the start, so only the word itself has to be checked.
            Word("null");
        } else {
            // Any other character lands here, and Digits refuses it when no number begins.
            value.kind = JsonValue::Kind::Number;
            value.text = Number();
        }
        return value;
    }

    std::string_view Digits() {
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        if (pos_ == start) throw JsonFault{};
        return text_.substr(start, pos_ - start);
    }

    // The number stays text, so no precision is lost here and the caller chooses how to convert
    // it.
    std::string Number() {
        size_t start = pos_;
        if (text_[pos_] == '-') ++pos_;
        std::string_view whole = Digits();
        // 0 and 0.5 pass, 01 does not.
        if (whole.size() > 1 && whole[0] == '0') throw JsonFault{};
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            Digits();
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
            Digits();
        }
        return std::string(text_.substr(start, pos_ - start));
    }

    uint32_t Hex4() {
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            char c = Take();
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0) throw JsonFault{};
            code = code * 16 + digit;
        }
        return code;
    }

    // After the opening quote.
    std::string String() {
        std::string out;
        for (;;) {
            // The run of characters that stand for themselves, at once.
            size_t run = pos_;
            while (run < text_.size() && !kSpecial[static_cast<unsigned char>(text_[run])]) ++run;
            out.append(text_.substr(pos_, run - pos_));
            pos_ = run;
            char c = Take();
            if (c == '"') return out;
            // The run stopped at a bare control character, which must be written as an escape.
            if (c != '\\') throw JsonFault{};
            switch (Take()) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t code = Hex4();
                    // Two escapes make one character beyond 0xFFFF: D83D and DE00 give 0x10000 +
                    // (0x3D << 10) + 0x200 = 0x1F600.
                    if (code >= 0xD800 && code < 0xDC00 && text_.substr(pos_).starts_with("\\u")) {
                        // If the second escape is no low surrogate, it is read again on its own:
                        // D83D before 0041 gives the replacement character, then A.
                        size_t back = pos_;
                        pos_ += 2;
                        uint32_t low = Hex4();
                        if (low >= 0xDC00 && low < 0xE000)
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        else
                            pos_ = back;
                    }
                    // A lone surrogate stands as the replacement character.
                    if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
                    AppendUtf8(out, code);
                    break;
                }
                default: throw JsonFault{};
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t values_ = 0;
};

}  // namespace

// Of members with the same name the first wins. The pointer leads into this value and lasts no
// longer than it.
const JsonValue* JsonValue::Member(std::string_view name) const {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return &values[i];
    return nullptr;
}

// `beyondBound` is written only on failure, so the caller should set it to false beforehand.
std::optional<JsonValue> ParseJson(std::string_view text, bool* beyondBound) {
    try {
        return Reader(text).Whole();
    } catch (const JsonFault& fault) {
        if (beyondBound) *beyondBound = fault.beyondBound;
        return std::nullopt;
    }
}
