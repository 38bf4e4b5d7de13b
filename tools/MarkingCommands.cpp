/*
 * Lists, arms and removes the outcomes that a register's state file holds for marking codes and
 * GTINs. CheckMarkingCommand judges the combination of options and operands; RunMarkingCommand
 * then relies on that, turns the words into a key and an outcome, and works on the file's
 * contents. Arguments are parsed before the file is opened for update, and the file is saved only
 * if its bytes changed. The answer is built as text or JSON and returned, not printed.
 */
#include "MarkingCommands.h"

#include <algorithm>
#include <vector>

#include "JsonText.h"
#include "../platform/unicode.h"
#include "HostError.h"
#include "MarkingSession.h"
#include "StateStore.h"

namespace {

// Wording for the error messages only; ParseArmedOutcome decides what is accepted, so the two have
// to be kept in step.
constexpr char kOutcomes[] = "valid, invalid, status, offline, pending N or fail TEXT";

// The raw code with each group separator written as \x1d or <GS>.
std::string RawCode(std::string code) {
    // A separator typed as the four characters \x1d or <GS> becomes the single byte 0x1D. The
    // search resumes at the replaced position, which is enough because that byte starts none of
    // the spellings. Other spellings, such as <Gs>, stay as typed.
    for (std::string_view written : {"\\x1d", "\\x1D", "<GS>", "<gs>"})
        for (size_t at = code.find(written); at != std::string::npos; at = code.find(written, at))
            code.replace(at, written.size(), "\x1d");
    return code;
}

// The key that the command line names, by --base64, --gtin or the raw code.
std::string NamedKey(const HostOptions& options, size_t& outcomeAt) {
    // Tells the caller where the outcome's words begin: 0 when an option names the key, 1 when the
    // first operand is the code itself.
    outcomeAt = 0;
    if (options.gtin) {
        const std::string& gtin = *options.gtin;
        // Checks the length and the digits, not the GTIN's check digit.
        if (gtin.size() != 14 || !std::all_of(gtin.begin(), gtin.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw UsageError("--gtin needs the 14 digits of a GTIN, not \"" + gtin + "\"");
        return GtinKey(gtin);
    }
    if (options.base64) {
        std::optional<std::string> bytes = DecodeBase64(*options.base64);
        if (!bytes) throw UsageError("--base64 needs a code in Base64, not \"" + *options.base64 + "\"");
        return CodeKey(*bytes);
    }
    outcomeAt = 1;
    return CodeKey(RawCode(options.operands.at(0)));
}

// Joins the words with single spaces before parsing, so the operands pending and 3 are read as
// "pending 3", just like one quoted operand.
ArmedOutcome OutcomeOf(const std::vector<std::string>& words) {
    std::u16string value;
    for (const std::string& word : words) value += (value.empty() ? u"" : u" ") + Utf8ToUtf16(word);
    std::optional<ArmedOutcome> outcome = ParseArmedOutcome(value);
    if (!outcome)
        throw UsageError("\"" + Utf16ToUtf8(value) + "\" is not an outcome; the outcomes are: " +
                         kOutcomes);
    return *outcome;
}

struct Shown {
    std::string what, code, gtin;  // the entry as a row names it; for JSON its code or GTIN
};

// A code is shown by way of its Base64 form, so raw separator bytes do not reach the terminal. An
// entry with neither a code nor a GTIN falls back to its key, and EntryJson then writes null for
// both fields.
Shown ShownEntry(const ArmedEntry& entry) {
    if (entry.code) {
        std::string code = ShownMarkingCode(EncodeBase64(*entry.code));
        return {"code " + code, code, ""};
    }
    if (entry.gtin) return {"GTIN " + *entry.gtin, "", *entry.gtin};
    return {entry.key, "", ""};
}

std::string EntryJson(const ArmedEntry& entry) {
    Shown shown = ShownEntry(entry);
    auto orNull = [](const std::string& text) { return text.empty() ? std::string("null") : JsonQuoted(text); };
    return "{\"key\":" + JsonQuoted(entry.key) + ",\"code\":" + orNull(shown.code) +
           ",\"gtin\":" + orNull(shown.gtin) + ",\"outcome\":" +
           JsonQuoted(Utf16ToUtf8(entry.written)) + "}";
}

// The key argument names the JSON array, "marking" or "removed", and is not used for text. In text
// the outcomes line up in one column: with a longest name of 20 bytes, a name of 17 gets 5 spaces
// after it.
std::string Listing(int32_t number, const std::vector<ArmedEntry>& entries, bool json,
                    std::string_view key) {
    if (json) {
        std::string items;
        for (const ArmedEntry& entry : entries) items += (items.empty() ? "" : ",") + EntryJson(entry);
        return "{\"register\":" + std::to_string(number) + ",\"" + std::string(key) + "\":[" + items + "]}\n";
    }
    // A first pass finds the longest name, so that the padding count below cannot go under 2.
    size_t width = 0;
    for (const ArmedEntry& entry : entries) width = std::max(width, ShownEntry(entry).what.size());
    std::string rows;
    for (const ArmedEntry& entry : entries) {
        std::string what = ShownEntry(entry).what;
        rows += "  " + what + std::string(width + 2 - what.size(), ' ') + Utf16ToUtf8(entry.written) + "\n";
    }
    return rows;
}

}  // namespace

// No options and no operands pass all the checks, since that asks for the listing.
void CheckMarkingCommand(const HostOptions& options) {
    if (options.base64 && options.gtin) throw UsageError("marking takes --base64 or --gtin, not both");
    bool named = options.base64 || options.gtin;
    // With --base64 or --gtin the key is already given, so no operand may follow; otherwise the
    // one operand allowed is the code.
    if (options.clear && options.operands.size() > (named ? 0u : 1u))
        throw UsageError("marking --clear takes at most a code");
    if (!options.clear && named && options.operands.empty())
        throw UsageError(std::string("marking needs an outcome: ") + kOutcomes);
    // One operand without an option is a code that lacks its outcome; from two on, the words after
    // the code are the outcome.
    if (!options.clear && !named && options.operands.size() == 1)
        throw UsageError(std::string("marking needs a code and an outcome: ") + kOutcomes);
}

std::string RunMarkingCommand(const HostOptions& options) {
    int32_t number = options.npp;
    std::u16string path = StateFile::PathOf(number);
    std::string heading = "register " + std::to_string(number) + ":";
    bool named = options.base64 || options.gtin || !options.operands.empty();
    // Listing opens the file for reading and returns early, so it never gets to the update below.
    if (!named && !options.clear) {
        std::vector<ArmedEntry> entries = ArmedOutcomes(StateFile(path, StateFile::Access::Read).Contents());
        if (options.json) return Listing(number, entries, true, "marking");
        return heading + (entries.empty() ? " every code valid\n" : "\n" + Listing(number, entries, false, ""));
    }

    size_t outcomeAt = 0;
    std::optional<std::string> key;
    // Stays empty for a bare --clear, which the removal loop takes as all entries.
    if (named) key = NamedKey(options, outcomeAt);
    std::optional<ArmedOutcome> outcome;
    if (!options.clear)
        outcome = OutcomeOf({options.operands.begin() + static_cast<ptrdiff_t>(outcomeAt), options.operands.end()});

    StateFile state(path, StateFile::Access::Update);
    IniFile& file = state.Contents();
    // The bytes as loaded, compared at the end to decide whether to save.
    const std::string before = file.Bytes();
    std::string out;
    if (outcome) {
        // The throw comes before Save, so an outcome that cannot be encoded is not written.
        if (!ArmOutcome(file, *key, *outcome))
            throw UsageError("the outcome has a character the state file's encoding lacks");
        std::vector<ArmedEntry> entries = ArmedOutcomes(file);
        const ArmedEntry& armed = *std::find_if(entries.begin(), entries.end(),
                                                [&](const ArmedEntry& entry) { return entry.key == *key; });
        out = options.json ? "{\"register\":" + std::to_string(number) + ",\"armed\":" + EntryJson(armed) + "}\n"
                           : heading + " " + ShownEntry(armed).what + " answers " +
                                 Utf16ToUtf8(armed.written) + "\n";
    } else {
        std::vector<ArmedEntry> removed;
        for (const ArmedEntry& entry : ArmedOutcomes(file)) {
            // Keys are compared without regard to case; with no key given, nothing is skipped.
            if (key && !PlatformSameTextIgnoreCase(Utf8ToUtf16(entry.key), Utf8ToUtf16(*key))) continue;
            removed.push_back(entry);
            // Remove is repeated until it returns false, so a key that stands in the section more
            // than once does not survive the clear.
            while (file.Remove(kMarkingSection, entry.key)) {
            }
        }
        // Under JSON an empty array says that nothing was removed; text output has a sentence for
        // it.
        if (options.json) out = Listing(number, removed, true, "removed");
        else if (removed.empty()) out = heading + " nothing was armed\n";
        else out = heading + " removed\n" + Listing(number, removed, false, "");
    }
    // Nothing to change leaves the file, or its absence, as it was.
    if (file.Bytes() != before) state.Save();
    return out;
}
