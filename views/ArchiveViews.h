// The journal's listing and check's reports, each written as the receipt
// model reads the archive's records.
#pragma once

#include <string>

#include "Archive.h"

// Time, kind, number, shift, operation, the total signed as the summaries sign
// it, and the count of findings: a row a record.
class JournalTable : public ArchiveVisitor {
public:
    JournalTable();
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    std::string text;
};

// The records as stored, as one JSON array, each with its reading as a
// document's JSON (its last member, "reading").
class JournalJson : public ArchiveVisitor {
public:
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void End();  // closes the array
    std::string text;

private:
    bool any_ = false;
};

// What check reports: every finding a line with its document, or as JSON the
// documents with their findings, then their count and the refused calls; and
// beside, as JUnit XML, a test case per document and a failure per finding.
class CheckReport : public ArchiveVisitor {
public:
    // junit: keep what Junit needs.
    CheckReport(bool json, bool junit);
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void End();  // the JSON object's rest

    std::string text;  // the report so far
    std::string Junit(const std::string& suite) const;
    int64_t Findings() const { return findings_; }
    // Records too large to be read: check cannot judge them.
    bool Unread() const { return unread_; }

private:
    bool json_, junit_;
    std::string refused_, testCases_;
    int64_t findings_ = 0, records_ = 0, failedRecords_ = 0;
    bool unread_ = false;
};
