/*
 * Converts marking codes between Base64 and bytes, names the outcomes of their checks and picks
 * out what a reader is shown. MarkingCodeBytes and ShownMarkingCode both start from DecodeBase64
 * and fall back to the text as written. GtinOf looks for its digits in the string it is given and
 * decodes nothing itself.
 */
#include "Marking.h"

#include <algorithm>

#include "../platform/unicode.h"

namespace {

constexpr char kGroupSeparator = '\x1d';
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed by MarkingOutcome in both directions, so the order must match the enum's.
constexpr std::string_view kOutcomeNames[] = {"valid", "invalid", "status", "offline"};

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    size_t padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        size_t digit = kAlphabet.find(c);
        if (digit == std::string_view::npos || padding) return std::nullopt;
        // Only the lowest `count` bits still matter; older ones drop off the top of the unsigned
        // word.
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    // Six bits left over mean a lone last digit, too little for a byte. Two or four are let pass,
    // so "TQ" decodes to "M" even without its padding.
    if (padding > 2 || count >= 6 || bytes.empty()) return std::nullopt;
    return bytes;
}

std::string EncodeBase64(std::string_view bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        // A single byte gives letters for k = 0 and 1, then two signs of padding.
        for (size_t k = 0; k < 4; ++k)
            text += i + k <= bytes.size() ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return text;
}

std::string_view OutcomeName(MarkingOutcome outcome) {
    return kOutcomeNames[static_cast<size_t>(outcome)];
}

std::optional<MarkingOutcome> OutcomeNamed(std::string_view name) {
    for (size_t i = 0; i < std::size(kOutcomeNames); ++i)
        if (kOutcomeNames[i] == name) return static_cast<MarkingOutcome>(i);
    return std::nullopt;
}

bool Rejected(MarkingOutcome outcome) {
    return outcome == MarkingOutcome::Invalid || outcome == MarkingOutcome::Status;
}

MarkingSign SignOf(const std::optional<CodeCheck>& check) {
    if (!check || check->outcome == MarkingOutcome::Offline) return MarkingSign::NotChecked;
    return Rejected(check->outcome) ? MarkingSign::NotValid : MarkingSign::Valid;
}

std::string MarkingCodeBytes(std::string_view written) {
    return DecodeBase64(written).value_or(std::string(written));
}

std::optional<std::string> GtinOf(std::string_view code) {
    if (code.starts_with(kGroupSeparator)) code.remove_prefix(1);
    // 16 is the "01" and the 14 digits after it.
    if (code.size() < 16 || !code.starts_with("01")) return std::nullopt;
    std::string_view gtin = code.substr(2, 14);
    if (!std::all_of(gtin.begin(), gtin.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(gtin);
}

std::string ShownMarkingCode(std::string_view written) {
    std::optional<std::string> bytes = DecodeBase64(written);
    // The conversion serves only as a test that the bytes are valid UTF-8; its result is not used.
    if (!bytes || !Utf8ToUtf16Strict(*bytes)) return std::string(written);
    std::string shown;
    for (char c : *bytes) {
        if (c == kGroupSeparator) shown += "<GS>";
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::string(written);
        else shown += c;
    }
    return shown;
}
