// A record as the receipt model reads it, as one JSON object: the documents of
// check --json and tape --json, and each record's reading in journal --json.
#pragma once

#include <string>
#include <vector>

#include "Archive.h"

// doc, kind, shift, time, operation (named for every receipt and cash
// operation: "sale", ..., "cash in", "cash out"), direction (+1 money in, -1
// out), total (never below zero), paid, change, fiscalSign, positions (name,
// quantity, price, amount, vatRate, vat), payments by kind, vat by rate and
// findings, each with rule, position (or null) and text. Money as numbers with
// two decimals, null where the record has none. A shift's closing, given its
// shift, carries the shift's totals as shiftTotals.
std::string RecordJson(const ArchiveRecord& record, const Shift* closed = nullptr);

// Of a refused call: method, code, reason, shift, time and the findings given.
std::string RefusedJson(const ArchiveRecord& record, const std::vector<Finding>& findings);

// Any record as the tape's JSON gives it: a refused call marked by its kind.
std::string DocumentJson(const ArchiveRecord& record, const Shift* closed = nullptr);
