// The journal table and the list of findings, over the archive as read.
#pragma once

#include <string>

#include "Archive.h"

// Time, kind, number, shift, total and the count of findings, a row a document.
std::string JournalTable(const Archive& archive);

// The records exactly as stored, as one JSON array.
std::string JournalJson(const Archive& archive);

// Every finding, one a line, with its document's number.
std::string FindingsText(const Archive& archive);
