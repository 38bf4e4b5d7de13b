// The details of a document that the tape prints in words rather than as
// written: units of measure by their codes, dates as a slip prints them, the
// agent's role, and the attributes a register prints under a label of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TapeWords.h"
#include "Xml.h"

// A unit of measure by its code, as format 1.2 numbers them: "кг" for 11,
// empty for 255 (no unit); none for a code not in the table.
std::optional<std::string_view> UnitWord(int64_t code, TapeLanguage language);

// "2026-12-21T09:05:10" as a Russian slip dates it, "21.12.2026 09:05", or
// "2026-12-21 09:05"; a date alone ("2026-12-10") as "10.12.2026" or as it
// stands; as written when it is no such time.
std::string SlipTime(std::string_view time, TapeLanguage language);
// The same, a time of midnight left out: the date a basis or a birth is of.
std::string SlipDate(std::string_view date, TapeLanguage language);

// The agent's role by its code (0 bank payment agent ... 6 agent); empty otherwise.
std::string_view AgentWord(int64_t code, TapeLanguage language);

// An attribute that a register prints under a label, where it stands in its
// element, with its value in words; none for an attribute not known here.
struct DetailLine {
    std::string_view label;
    std::string value;  // empty when the attribute's is: nothing to print
};
std::optional<DetailLine> LabelledDetail(std::string_view element, const XmlAttribute& attribute,
                                         TapeLanguage language);
