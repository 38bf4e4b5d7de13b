// A record as the receipt model reads it, as one JSON object: the documents of
// check --json, and what other commands print of a record for scripts.
#pragma once

#include <string>
#include <vector>

#include "Archive.h"

// doc, kind, shift, time, operation, total, paid, change (money as numbers
// with two decimals, null where the record has none) and findings, each with
// rule, position (or null) and text.
std::string RecordJson(const ArchiveRecord& record);

// Of a refused call: method, code, reason, shift, time and the findings given.
std::string RefusedJson(const ArchiveRecord& record, const std::vector<Finding>& findings);

// Any record as the tape's JSON gives it: a refused call marked by its kind.
std::string DocumentJson(const ArchiveRecord& record);
