// The journal's listing and check's reports, each written as the receipt
// model reads the archive's records.
#pragma once

#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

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
// beside, as JUnit XML, a test case per document (refused calls among them)
// with one failure holding its findings. A call a rule refused has the rule's
// finding; one an armed fault failed, or any with countRefused false, none.
class CheckReport : public ArchiveVisitor {
public:
    // junit: keep what Junit needs.
    CheckReport(bool json, bool junit, bool countRefused);
    void Record(const ArchiveRecord& record, std::string_view line, const Shift& shift) override;
    void End();  // the JSON object's rest

    std::string text;  // the report so far
    std::string Junit(const std::string& suite) const;
    int64_t Findings() const { return findings_; }
    // Records too large to be read: check cannot judge them.
    bool Unread() const { return unread_; }

private:
    void TestCase(const ArchiveRecord& record, const std::vector<Finding>& findings);

    bool json_, junit_, countRefused_;
    std::string refused_, testCases_;
    int64_t findings_ = 0, records_ = 0, cases_ = 0, failedCases_ = 0, skippedCases_ = 0;
    bool unread_ = false;
    // Each case's time is the reading of its record: since the one before.
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    double seconds_ = 0;
    // How often each name was given, so that every case's is its own.
    std::unordered_map<std::string, int> names_;
};

// The JUnit report of a check that could not read its archive: one case, in error.
std::string JunitError(const std::string& suite, const std::string& message);
