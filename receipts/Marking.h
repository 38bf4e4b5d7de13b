// Marking codes as applications pass them (their bytes in Base64) and how a
// code's check ended, for the register that checks them and the archive's
// readers alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes that a Base64 text stands for; nothing when it is none (blanks
// and line breaks are let pass, padding only at the end).
std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view bytes);

// How the check of a code ended, as the register answered it.
enum class MarkingOutcome { Valid, Invalid, Status, Offline };
// "valid", "invalid", "status", "offline".
std::string_view OutcomeName(MarkingOutcome outcome);
std::optional<MarkingOutcome> OutcomeNamed(std::string_view name);

// What a session knows of a code that was requested.
struct CodeCheck {
    MarkingOutcome outcome = MarkingOutcome::Valid;
    bool confirmed = false;  // confirmed with 0: it goes into the sale
};

// The sign a receipt of format 1.2 prints beside a marked position: checked
// and valid, checked and not valid, not checked (never asked, or the
// operator could not be reached).
enum class MarkingSign { Valid, NotValid, NotChecked };
MarkingSign SignOf(const std::optional<CodeCheck>& check);
// The check said the code may not be sold.
bool Rejected(MarkingOutcome outcome);

// A code as written in a package or a request: its Base64 decoded, or the
// text itself when it is no Base64. Two codes are the same when these are.
std::string MarkingCodeBytes(std::string_view written);

// The code's GTIN: the 14 digits after "01" at its start (a group separator
// before it let pass).
std::optional<std::string> GtinOf(std::string_view code);

// The code for people: its bytes with a group separator as <GS> when they are
// printable text, else as written.
std::string ShownMarkingCode(std::string_view written);
