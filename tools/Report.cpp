/*
 * Turns method lists and call records into aligned text or JSON. The tables are built in two
 * passes, first measuring the widest text of a column and then padding to it, with widths counted
 * in code points so that Cyrillic lines up. Text output leaves out positions that were neither
 * given nor written and shortens long inputs, while JSON keeps the positions and their full
 * values. Names and directions come from the interface's parameter list, which may be shorter than
 * the actual parameters.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>

#include "JsonText.h"
#include "Utf8.h"

namespace {

// Columns a UTF-8 text takes on a terminal, one per code point.
size_t Width(const std::string& text) { return Utf8Length(text); }

std::string Padded(const std::string& text, size_t width) {
    // Text wider than the column is returned whole; the comparison keeps the unsigned subtraction
    // from wrapping round.
    return text + std::string(width > Width(text) ? width - Width(text) : 0, ' ');
}

std::string Quoted(const std::string& text) { return JsonQuoted(text); }

std::string JsonValue(const ShownValue& value) {
    if (value.kind == "empty") return "null";
    // These kinds go out unquoted, so their text must already be a valid JSON literal. Other kinds
    // are quoted as strings.
    if (value.kind == "int" || value.kind == "bool" || value.kind == "double") return value.text;
    return Quoted(value.text);
}

std::string JsonKindAndValue(const ShownValue& value) {
    return "\"kind\":" + Quoted(value.kind) + ",\"value\":" + JsonValue(value);
}

std::string Line(std::string text) {
    // Drops the padding at the end of a row. For a text of spaces alone find_last_not_of gives
    // npos, npos + 1 is 0, and the whole text is erased, leaving a bare line break.
    text.erase(text.find_last_not_of(' ') + 1);
    return text + "\n";
}

// The widths of a call table's columns, each the widest of its texts.
struct CallColumns {
    size_t label = 0;
    size_t direction = 0;
    size_t kind = 0;
};

// One table row, two spaces between columns; a text of several lines goes on
// under the value column.
std::string Row(const std::string& label, const CallColumns& widths, const std::string& direction,
                const ShownValue& value) {
    std::string lead = "  " + Padded(label, widths.label + 2) +
                       Padded(direction, widths.direction ? widths.direction + 2 : 0) +
                       Padded(value.kind, widths.kind + 2);
    bool text = value.kind == "str" || value.kind == "wstr";
    // An empty text must not look like an empty value.
    if (text && value.text.empty()) return Line(lead + "\"\"");
    std::string out;
    for (size_t start = 0;;) {
        size_t end = value.text.find_first_of("\r\n", start);
        // The first piece follows the label columns, and later ones are indented by the same
        // width. When no break is left, end is npos and substr stops at the end of the text.
        out += Line((out.empty() ? lead : std::string(Width(lead), ' ')) +
                    value.text.substr(start, end - start));
        if (end == std::string::npos) return out;
        // A CR LF pair is one break, so "a\r\nb" continues at index 3 and gives two rows; a lone
        // CR or LF moves on by one.
        start = end + (value.text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

// An input text longer than a line, as a package read with @file, cut to one
// line with its length: the call gave it, and the JSON has it whole.
ShownValue Shortened(const ShownValue& value) {
    constexpr size_t kLongest = 120;
    if (value.kind != "str" && value.kind != "wstr") return value;
    // Counts the whole text, line breaks included, because this number is printed after the cut.
    // "ab\ncd" is short but has two lines, so it becomes "ab… (5 characters)".
    size_t length = Width(value.text);
    size_t lineEnd = value.text.find_first_of("\r\n");
    if (length <= kLongest && lineEnd == std::string::npos) return value;
    std::string_view first = std::string_view(value.text).substr(0, lineEnd);
    // The prefix is limited to 112, which leaves some of the 120 for the ellipsis and the count.
    return {value.kind, std::string(Utf8Prefix(first, kLongest - 8)) + "… (" +
                            std::to_string(length) + " characters)"};
}

// "3 CheckNumber", or the number alone where the interface names none.
std::string PositionLabel(const MethodInfo& method, size_t i) {
    return i < method.names.size() ? std::to_string(i) + " " + std::string(method.names[i].name)
                                   : std::to_string(i);
}

std::string DirectionOf(const MethodInfo& method, size_t i) {
    return i < method.names.size() ? DirectionName(method.names[i].direction) : "";
}

// Keeps both keys present with null, so scripts see the same shape for named and unnamed
// positions.
std::string JsonNameAndDirection(const MethodInfo& method, size_t i) {
    if (i >= method.names.size()) return "\"name\":null,\"direction\":null";
    return "\"name\":" + Quoted(std::string(method.names[i].name)) + ",\"direction\":\"" +
           DirectionName(method.names[i].direction) + "\"";
}

}  // namespace

std::string MethodsText(const std::vector<MethodInfo>& methods) {
    // The starting widths are the lengths of the headings "Name" and "Russian name", so the header
    // stays aligned over short names or an empty list.
    size_t nameWidth = 4, localizedWidth = 12;
    for (const MethodInfo& m : methods) {
        nameWidth = std::max(nameWidth, Width(m.name));
        localizedWidth = std::max(localizedWidth, Width(m.localizedName));
    }
    std::string out = " #  " + Padded("Name", nameWidth + 2) +
                      Padded("Russian name", localizedWidth + 2) + "Params  Returns\n";
    for (const MethodInfo& m : methods) {
        // Sixteen bytes hold any 32-bit number with its sign and terminator.
        char number[16], params[16];
        std::snprintf(number, sizeof number, "%2d", static_cast<int>(m.number));
        std::snprintf(params, sizeof params, "%6d", static_cast<int>(m.params));
        out += std::string(number) + "  " + Padded(m.name, nameWidth + 2) +
               Padded(m.localizedName, localizedWidth + 2) + params + "  " +
               (m.returnsValue ? "yes" : "no") + "\n";
        // Measured anew for each method, so the names line up within one method's block but not
        // necessarily across blocks.
        size_t directionWidth = 3;
        for (const InterfaceParameter& parameter : m.names)
            directionWidth = std::max(directionWidth, Width(DirectionName(parameter.direction)));
        for (size_t i = 0; i < m.names.size(); ++i)
            out += "      " + std::to_string(i) + " " +
                   Padded(DirectionName(m.names[i].direction), directionWidth + 1) +
                   std::string(m.names[i].name) + "\n";
    }
    return out;
}

std::string MethodsJson(const std::vector<MethodInfo>& methods) {
    std::string out = "[";
    for (const MethodInfo& m : methods) {
        if (out.size() > 1) out += ",";
        out += "{\"number\":" + std::to_string(m.number) + ",\"name\":" + Quoted(m.name) +
               ",\"localizedName\":" + Quoted(m.localizedName) +
               ",\"params\":" + std::to_string(m.params) +
               ",\"returnsValue\":" + (m.returnsValue ? "true" : "false") + ",\"parameters\":[";
        // Runs over the declared parameter count, not the names, so unnamed positions still
        // appear; the text table lists just the named ones.
        for (size_t i = 0; i < static_cast<size_t>(m.params); ++i)
            out += (i ? ",{" : "{") + JsonNameAndDirection(m, i) + "}";
        out += "]}";
    }
    return out + "]\n";
}

// Picks the positions to show while measuring them, then prints from that list, so a skipped
// position cannot widen a column. The return row has no direction but takes part in the label and
// kind widths.
std::string CallText(const CallRecord& call) {
    std::vector<size_t> shown;
    CallColumns widths{Width("return"), 0, Width(call.result.kind)};
    for (size_t i = 0; i < call.params.size(); ++i) {
        // Unwritten and empty means the call did not give it. A position the method wrote stays,
        // even when the value written is empty.
        if (!call.written[i] && call.params[i].kind == "empty") continue;
        shown.push_back(i);
        widths.label = std::max(widths.label, Width(PositionLabel(call.method, i)));
        widths.direction = std::max(widths.direction, Width(DirectionOf(call.method, i)));
        widths.kind = std::max(widths.kind, Width(call.params[i].kind));
    }
    std::string out = call.method.name + " (" + call.method.localizedName + ")\n";
    out += Row("return", widths, "", call.result);
    // Values written by the method are printed in full; inputs, which the caller already knows,
    // may be shortened.
    for (size_t i : shown)
        out += Row(PositionLabel(call.method, i), widths, DirectionOf(call.method, i),
                   call.written[i] ? call.params[i] : Shortened(call.params[i]));
    return out;
}

// Ends without a line break, unlike MethodsJson, so the object can be placed inside a larger one.
// The same holds for LastErrorJson.
std::string CallJson(const CallRecord& call) {
    std::string out = "{\"method\":" + Quoted(call.method.name) +
                      ",\"localizedName\":" + Quoted(call.method.localizedName) +
                      ",\"number\":" + std::to_string(call.method.number) + ",\"return\":{" +
                      JsonKindAndValue(call.result) + "},\"params\":[";
    for (size_t i = 0; i < call.params.size(); ++i) {
        if (i) out += ",";
        out += "{\"position\":" + std::to_string(i) + "," + JsonNameAndDirection(call.method, i) +
               "," + JsonKindAndValue(call.params[i]) +
               ",\"written\":" + (call.written[i] ? "true" : "false") + "}";
    }
    return out + "]}";
}

std::string LastErrorJson(const LastError& lastError) {
    int32_t number = 0;
    // The parsed number is just a test; the code goes out as its original text, bare if it parses
    // as a 32-bit integer and quoted otherwise.
    std::string code = ParseInt32(lastError.code, number) ? lastError.code : Quoted(lastError.code);
    return "{\"code\":" + code + ",\"text\":" + Quoted(lastError.text) + "}";
}
