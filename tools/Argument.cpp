/*
 * Reads a typed argument into an Argument and makes a host variant of one. ParseArgument splits
 * off the kind and does the checking, including the reading of a file or the standard input for a
 * text, so ToVariant has only to map each alternative. Bad syntax throws UsageError; a file or
 * input that cannot be read throws HostError.
 */
#include "Argument.h"

#include <charconv>
#include <cmath>

#include "../platform/platform.h"
#include "../platform/unicode.h"
#include "HostError.h"
#include "HostValues.h"
#include "LibraryText.h"
#include "Terminal.h"

namespace {

// The whole text must be used up: 12x stops early and is refused, as are an empty text and a
// number out of range. One plus is dropped, so +5 gives 5; in +-5 it stays and fails, for without
// that test the rest would read as -5.
template <class Number>
bool ParseWhole(std::string_view text, Number& value) {
    // from_chars takes no plus sign; the shell user may well type one.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

[[noreturn]] void Malformed(std::string_view typed, std::string_view why) {
    throw UsageError("malformed argument \"" + std::string(typed) + "\": " + std::string(why));
}

// A text argument's value: @PATH a file's text, @- the standard input's (once
// a run), @@... the text from the second @ on.
std::string TextValue(std::string_view value) {
    // Typed text returns here untouched, so the byte order mark is taken only from what a file or
    // the standard input gave.
    if (!value.starts_with("@")) return std::string(value);
    // @@name gives the text @name, and no file is opened.
    if (value.starts_with("@@")) return std::string(value.substr(1));
    std::string text;
    std::string_view path = value.substr(1);
    if (path == "-") {
        if (!ReadStandardInput(text)) throw HostError("cannot read the standard input");
    } else if (path.empty()) {
        throw UsageError("@ needs a file: @PATH, @- for the standard input, @@ for a text that begins with @");
    } else {
        switch (PlatformReadFile(Utf8ToUtf16(path), text)) {
            case PlatformRead::Done: break;
            case PlatformRead::Missing: throw HostError("cannot read " + std::string(path) + ": it does not exist");
            case PlatformRead::Failed:
                throw HostError("cannot read " + std::string(path) + ": " +
                                (PlatformEntryAt(Utf8ToUtf16(path)) == PlatformEntry::Other
                                     ? std::string("it is not a regular file")
                                     : PlatformLastErrorText()));
        }
    }
    // An editor's byte order mark is not text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

}  // namespace

bool ParseInt32(std::string_view text, int32_t& value) { return ParseWhole(text, value); }

Argument ParseArgument(std::string_view typed) {
    // Matched whole, before a colon is looked for: "empty:" ends below as an unknown kind.
    if (typed == "empty") return std::monostate{};
    size_t colon = typed.find(':');
    if (colon == std::string_view::npos)
        Malformed(typed, "expected int:, str:, wstr:, bool:, double: or empty");
    // The first colon alone splits, so str:a:b is the text a:b.
    std::string_view kind = typed.substr(0, colon);
    std::string_view value = typed.substr(colon + 1);

    if (kind == "int") {
        int32_t number = 0;
        if (!ParseInt32(value, number)) Malformed(typed, "not a 32-bit integer");
        return number;
    }
    if (kind == "double") {
        double number = 0;
        // from_chars reads inf and nan as doubles, so parsing alone would let them in.
        if (!ParseWhole(value, number) || !std::isfinite(number))
            Malformed(typed, "not a finite number");
        return number;
    }
    if (kind == "bool") {
        if (value == "true") return true;
        if (value == "false") return false;
        Malformed(typed, "expected true or false");
    }
    if (kind == "str") {
        AnsiText text;
        // Encoded while parsing, so that a character the encoding lacks is told as a malformed
        // argument before any variant is made of it.
        if (!ToLibraryText(TextValue(value), text.bytes))
            Malformed(typed, "a character that Windows-1251 lacks");
        return text;
    }
    if (kind == "wstr") return Utf8ToUtf16(TextValue(value));
    Malformed(typed, "unknown kind \"" + std::string(kind) + "\"");
}

// The visitor has one overload for each alternative, so a bool stays a bool and does not turn into
// a number. Only the two text kinds draw on `memory`.
V8Variant ToVariant(const Argument& argument, HostMemory& memory) {
    struct Visitor {
        HostMemory& memory;
        V8Variant operator()(std::monostate) const { return HostEmpty(); }
        V8Variant operator()(int32_t value) const { return HostInt(value); }
        V8Variant operator()(bool value) const { return HostBool(value); }
        V8Variant operator()(double value) const { return HostDouble(value); }
        V8Variant operator()(const AnsiText& text) const { return HostAnsiText(memory, text.bytes); }
        V8Variant operator()(const std::u16string& text) const { return HostWideText(memory, text); }
    };
    return std::visit(Visitor{memory}, argument);
}
