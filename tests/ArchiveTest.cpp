// The register's archive: a record per document through the host, each input
// as the host passed it, and the archive's bound and repairs.
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

#include "ArchiveLines.h"
#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
#include "ExpectedAnswer.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"

namespace fs = std::filesystem;

namespace {

// Where the tests expect the host to keep a register's records: one journal for each register
// number.
fs::path ArchiveOf(const TempProfile& profile, int32_t number) {
    return profile.StateFolder() / ("Vestrel_" + std::to_string(number) + ".journal");
}

// A call with the method's registered parameters, empty but for the inputs.
CallResult CallWith(TestSession& s, std::u16string_view method,
                    const std::vector<std::pair<int, V8Variant>>& inputs) {
    // Sized by the method's own parameter count, so that a number handed out can be read from the
    // result at its position. The positions in `inputs` index this vector directly and must lie
    // below that count.
    std::vector<V8Variant> params(static_cast<size_t>(s.object.GetNParams(s.Method(method))),
                                  HostEmpty());
    for (const auto& [position, value] : inputs) params[static_cast<size_t>(position)] = value;
    return s.Call(method, params);
}

// The answers themselves are the store's tests' concern; here the numbers
// show which document a record stands for.
TEST(Archive, EveryDocumentLeavesItsRecord) {
    // Declared before the session, so the session is destroyed first and the profile outlasts it.
    TempProfile profile;
    TestSession s;
    // 8-bit texts in the library's own encoding, whatever the code page.
    auto eightBit = [&](std::string_view utf8) { return s.Text(FixedText(utf8)); };
    struct Step {
        const char16_t* method;
        std::vector<std::pair<int, V8Variant>> inputs;
        std::vector<std::pair<int, int32_t>> numbers;  // position and number handed out
        const char* record;                            // nothing: the call leaves none
    };
    // One run, not separate cases: the numbers go on from step to step. Opening the shift is
    // document 1, the receipt 2, the correction 3 and closing 4. The records between them carry
    // the shift but no document number.
    const Step steps[] = {
        {u"OpenShift",
         {{1, s.Wide(u"<InputParameters><Parameters CashierName=\"Иванова А. П.\"/></InputParameters>")}},
         {{3, 1}, {4, 1}},
         R"({"kind":"shift-open","register":5,"time":"T","shift":1,"doc":1,"input":)"
         R"({"InputParameters":"<InputParameters><Parameters CashierName=\"Иванова А. П.\"/></InputParameters>"}})"},
        {u"ProcessCheck",
         {{1, HostBool(false)}, {2, eightBit("<CheckPackage><FiscalString Name=\"Хлеб ржаной\"/></CheckPackage>")}},
         {{3, 2}, {4, 1}},
         R"({"kind":"receipt","register":5,"time":"T","shift":1,"doc":2,"fiscalSign":"00010101",)"
         R"("input":{"Electronically":false,"CheckPackage":)"
         R"("<CheckPackage><FiscalString Name=\"Хлеб ржаной\"/></CheckPackage>"}})"},
        {u"ProcessCorrectionCheck",
         {{1, s.Wide(u"<CheckCorrectionPackage>Ёлка</CheckCorrectionPackage>")}},
         {{2, 3}, {3, 1}},
         R"({"kind":"correction","register":5,"time":"T","shift":1,"doc":3,"fiscalSign":"00010101",)"
         R"("input":{"CheckCorrectionPackage":"<CheckCorrectionPackage>Ёлка</CheckCorrectionPackage>"}})"},
        {u"CashInOutcome", {{1, eightBit("Выемка")}, {2, HostDouble(-1500.25)}}, {},
         R"({"kind":"cash","register":5,"time":"T","shift":1,)"
         R"("input":{"InputParameters":"Выемка","Amount":-1500.25}})"},
        {u"PrintXReport", {{1, HostEmpty()}}, {},
         R"({"kind":"x-report","register":5,"time":"T","shift":1,"input":{"InputParameters":null}})"},
        {u"PrintTextDocument", {{1, s.Wide(u"Строка\r\n\t\"2\"\\")}}, {},
         R"({"kind":"text","register":5,"time":"T","shift":1,)"
         R"("input":{"DocumentPackage":"Строка\r\n\t\"2\"\\"}})"},
        {u"OperationFN", {{1, HostInt(2)}, {2, eightBit("<ParametersFiscal/>")}}, {},
         R"({"kind":"fn-operation","register":5,"time":"T","shift":1,)"
         R"("input":{"OperationType":2,"ParametersFiscal":"<ParametersFiscal/>"}})"},
        {u"ReportCurrentStatusOfSettlements", {{1, s.Wide(u"")}}, {},
         R"({"kind":"settlements","register":5,"time":"T","shift":1,"input":{"InputParameters":""}})"},
        {u"GetCurrentStatus", {}, {{1, 3}, {2, 1}, {3, 2}}, nullptr},
        {u"OpenCashDrawer", {}, {}, nullptr},
        {u"CloseShift", {{1, s.Wide(u"")}}, {{3, 1}, {4, 4}},
         R"({"kind":"shift-close","register":5,"time":"T","shift":1,"doc":4,"input":{"InputParameters":""}})"},
        {u"Close", {}, {}, nullptr},
    };
    // Grows with the steps, so each comparison covers the whole archive so far: the new record is
    // right, the earlier ones are untouched, and a step without a record added nothing.
    std::vector<std::string> expected;
    for (const Step& step : steps) {
        // The method names are ASCII, so taking each char16_t as one char keeps them readable in
        // the trace.
        SCOPED_TRACE(std::string(step.method, step.method + std::u16string_view(step.method).size()));
        std::vector<std::pair<int, V8Variant>> inputs = step.inputs;
        // Every method here takes the register's number at position 0, so the table leaves it out.
        inputs.insert(inputs.begin(), {0, HostInt(5)});
        CallResult result = CallWith(s, step.method, inputs);
        EXPECT_TRUE(result.ok && IsBool(result.ret, true));
        for (const auto& [position, number] : step.numbers)
            EXPECT_TRUE(IsInt(result.params[static_cast<size_t>(position)], number)) << position;
        if (step.record) expected.push_back(step.record);
        EXPECT_EQ(ArchiveLines(ArchiveOf(profile, 5)), expected);
    }
}

TEST(Archive, InputsOfEveryTypeAndEscape) {
    HostMemory memory;
    // Types for which no helper is used start as an empty value and get their tag and the matching
    // field by hand.
    V8Variant shortInt = HostEmpty(), byte = HostEmpty(), single = HostEmpty(), date = HostDouble(45000),
              unsignedInt = HostEmpty();
    shortInt.vt = VTYPE_I2;
    shortInt.shortVal = -3;
    byte.vt = VTYPE_UI1;
    byte.ui8Val = 200;
    single.vt = VTYPE_R4;
    single.fltVal = 0.5f;
    // Only the tag changes; the number 45000 stays as HostDouble set it. The record must show null
    // for it.
    date.vt = VTYPE_DATE;
    unsignedInt.vt = VTYPE_UI4;
    // Above 2147483647, so it would come out negative if it were taken for a signed number.
    unsignedInt.ulVal = 4000000000u;
#if defined(_WIN32)
    // Byte 0x98 is no character of Windows-1251.
    const std::string odd = std::string(FixedText("Я")) + "\x98";
    // The three bytes are U+FFFD, the character that stands for what cannot be decoded.
    const char* oddShown = "Я\xEF\xBF\xBD";
#else
    // A byte that is no UTF-8 stands for itself.
    const std::string odd = "Я\xFF";
    // 0xFF is shown as U+00FF, which in UTF-8 is 0xC0 | 3 = 0xC3 and 0x80 | 0x3F = 0xBF.
    const char* oddShown = "Я\xC3\xBF";
#endif
    // The first value is the register, given as the text "12" and shown as the number 12. The
    // eleven names in the call belong to the eleven values after it.
    const std::vector<V8Variant> params = {
        HostWideText(memory, u"12"),
        shortInt,
        byte,
        unsignedInt,
        single,
        HostDouble(0.1),
        HostDouble(1e300),
        HostDouble(std::numeric_limits<double>::quiet_NaN()),
        date,
        HostBool(true),
        HostAnsiText(memory, "\"\\\n\x01" + odd),
        HostWideText(memory, std::u16string(u"a\xD800" u"b\xDC00" u"\U0001F600")),
    };
    std::string record =
        ArchiveLine({"receipt", 7, 8, "00010101"}, "2026-12-21T14:03:05", params.data(),
                      {"I2", "UI1", "UI4", "R4", "R8", "Big", "NaN", "Date", "Bool", "A", "W"});
    EXPECT_EQ(record, std::string(R"({"kind":"receipt","register":12,"time":"2026-12-21T14:03:05",)"
                                  R"("shift":7,"doc":8,"fiscalSign":"00010101","input":{"I2":-3,)"
                                  R"("UI1":200,"UI4":4000000000,"R4":0.5,"R8":0.1,"Big":1e+300,)"
                                  R"("NaN":null,"Date":null,"Bool":true,"A":"\"\\\n\u0001)") +
                          oddShown + R"(","W":"a�b�😀"}})" "\n");
    // The texts were made in `memory` and go back to it. The check above is an EXPECT, so a
    // mismatch does not keep the test from getting here.
    for (V8Variant v : params) memory.Release(v);
}

TEST(Archive, NumbersWithAFullStopWhateverTheHostsLocale) {
    // Copied at once, because a later setlocale may overwrite the text this pointer leads to.
    std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* russian = nullptr;
    // Systems name the same locale differently; the first name that setlocale accepts is in force
    // from then on.
    for (const char* name : {"ru_RU.UTF-8", "Russian_Russia.1251", "Russian"})
        if (std::setlocale(LC_NUMERIC, name)) {
            russian = name;
            break;
        }
    if (!russian) GTEST_SKIP() << "no Russian locale here";
    char shown[16];
    // Shows that the locale took hold: without a decimal comma here, a full stop in the record
    // would prove nothing.
    std::snprintf(shown, sizeof shown, "%g", 0.5);
    const V8Variant params[] = {HostInt(1), HostDouble(-1500.25)};
    std::string line = ArchiveLine({"cash", 1}, "T", params, {"Amount"});
    // The locale holds for the whole process, so it is put back before the checks; both results
    // are already in `shown` and `line`.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_STREQ(shown, "0,5") << "the locale " << russian << " has a decimal comma";
    EXPECT_EQ(line, R"({"kind":"cash","register":1,"time":"T","shift":1,"input":{"Amount":-1500.25}})" "\n");
}

// An archive of its own, locked as the store locks it.
struct LockedArchive {
    TempProfile profile;
    // Initialised from `profile`, so it has to stay declared after it.
    fs::path path = profile.AppData() / "Vestrel_1.journal";
    // A file that cannot be read gives "(none)", so that it does not pass for an empty one.
    std::string Bytes() const { return ReadBytes(path).value_or("(none)"); }
};

TEST(Archive, OldestRecordsGiveWayToTheBound) {
    LockedArchive archive;
    auto append = [&](const std::string& line, int64_t bound) {
        // Taken anew for each record and let go on return. If it is not held, nothing is appended
        // and the append counts as failed.
        PlatformFileLock lock(archive.path.u16string());
        return lock.Held() && AppendToArchive(lock, line, bound);
    };
    constexpr int64_t kBound = 1000;
    // With its line feed a record is 79 bytes for a one-digit number and 80 for two digits. About
    // twelve fit in 1000 bytes, so sixty of them pass the bound several times over.
    auto line = [](int n) { return "{\"doc\":" + std::to_string(n) + ",\"pad\":\"" + std::string(60, 'x') + "\"}"; };
    // The older part and the journal count together against the bound; an older part that is not
    // there yet counts as empty.
    auto stored = [&] {
        return ReadBytes(archive.path.string() + ".1").value_or("").size() + archive.Bytes().size();
    };
    for (int n = 1; n <= 60; ++n) {
        ASSERT_TRUE(append(line(n) + "\n", kBound));
        ASSERT_LE(stored(), static_cast<size_t>(kBound)) << "after " << n;
        // The newest records, whole and in order, ending with the one just added.
        std::vector<std::string> lines;
        ReadArchiveLines(archive.path.u16string(), [&](std::string_view l) { lines.emplace_back(l); });
        // Counts back from the newest: with three lines after n = 60, index 0 must be record 60 -
        // (3 - 1 - 0) = 58.
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], line(n - static_cast<int>(lines.size() - 1 - i))) << "after " << n;
        // Never fewer than the newest half of the bound, whole lines.
        if (n > 20) {
            // One line more is allowed for, as half the bound may fall inside a line. Six lines
            // are enough, since 7 * 79 = 553 reaches 500; five are not, since 6 * 79 = 474.
            ASSERT_GE((lines.size() + 1) * (line(1).size() + 1), static_cast<size_t>(kBound / 2));
        }
    }
    std::string before = archive.Bytes();
    // 500 bytes and a line feed make 501, one more than half the bound.
    EXPECT_FALSE(append(std::string(kBound / 2, 'x') + "\n", kBound));
    EXPECT_EQ(archive.Bytes(), before) << "a record over half the bound is not kept";
}

TEST(Archive, ALineACrashCutGoesBeforeTheNext) {
    // `stored` is the journal before the append, `after` what it must hold then. What follows the
    // last line feed is cut off, and in the last case there is no line feed, so nothing of the old
    // text stays.
    const struct {
        std::string stored;
        std::string after;
    } cases[] = {
        {"", "{}\n"},
        {"{\"doc\":1}\n{\"doc\":2", "{\"doc\":1}\n{}\n"},
        // Longer than one step back.
        {"{\"doc\":1}\n" + std::string(100000, 'x'), "{\"doc\":1}\n{}\n"},
        {std::string(70000, 'x'), "{}\n"},
    };
    for (const auto& c : cases) {
        LockedArchive archive;
        WriteBytes(archive.path, c.stored);
        PlatformFileLock lock(archive.path.u16string());
        EXPECT_TRUE(AppendToArchive(lock, "{}\n"));
        EXPECT_EQ(archive.Bytes(), c.after);
    }
}

TEST(Archive, ATrimKilledBeforeItEmptiedTheJournalEndsAtTheNext) {
    // The older part in place, the journal not yet emptied: the next records
    // go on, below the bound or past it, and every record is read once.
    for (int64_t bound : {1000, 60}) {
        LockedArchive archive;
        // Both files hold the same two lines of 10 bytes, 40 bytes in all. The two records to come
        // make that 60, far below the first bound and level with the second.
        WriteBytes(archive.path, "{\"doc\":1}\n{\"doc\":2}\n");
        WriteBytes(archive.path.string() + ".1", "{\"doc\":1}\n{\"doc\":2}\n");
        for (const char* line : {"{\"doc\":3}\n", "{\"doc\":4}\n"}) {
            // Lives for one turn of the loop, so the reading below runs with no lock held here.
            PlatformFileLock lock(archive.path.u16string());
            ASSERT_TRUE(AppendToArchive(lock, line, bound));
        }
        // The lines are run together, so a line read twice, lost or out of order shows in one
        // comparison.
        std::string read;
        ReadArchiveLines(archive.path.u16string(), [&](std::string_view line) { read.append(line); });
        EXPECT_EQ(read, "{\"doc\":1}{\"doc\":2}{\"doc\":3}{\"doc\":4}") << bound;
    }
}

TEST(Archive, ARecordThatCannotBeKeptFailsNothing) {
    TempProfile profile;
    TestSession s;
    // Receipt 1 is made while the archive can still be written, so the receipt made later under
    // the size limit must be number 2.
    ASSERT_TRUE(IsInt(CallWith(s, u"ProcessCheck", {{0, HostInt(2)}}).params[3], 1));
    // The reports do not need their lock.
    LetGoBeforeHandChanges(s);
    fs::remove(ArchiveOf(profile, 2));
    // A folder at the journal's path cannot be written as a file, so no record can be kept there;
    // the reports below must answer true all the same.
    fs::create_directory(ArchiveOf(profile, 2));
    for (const char16_t* report : {u"CashInOutcome", u"PrintXReport", u"PrintTextDocument",
                                   u"OperationFN", u"ReportCurrentStatusOfSettlements"})
        EXPECT_TRUE(ExpectAnswer(s, report, {Bool(true), {}}, {{0, HostInt(2)}}));
    fs::remove(ArchiveOf(profile, 2));
#if !defined(_WIN32)
    // An archive the system will not let grow: the receipt is made and numbered.
    const std::string full(64 * 1024, '\n');
    WriteBytes(ArchiveOf(profile, 2), full);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises this signal, which by default ends the process. When it is
    // ignored the write fails with an error instead, so this has to come before the limit is set.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit goes down. An ordinary process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 32 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_TRUE(IsInt(CallWith(s, u"ProcessCheck", {{0, HostInt(2)}}).params[3], 2));
    EXPECT_TRUE(ExpectAnswer(s, u"CashInOutcome", {Bool(true), {}}, {{0, HostInt(2)}}));
    // The limit and the signal's action hold for the whole process, so both are undone before the
    // files are compared.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    // The journal must not have changed by a byte, while the state file below shows that the count
    // went on to 2.
    EXPECT_EQ(ReadBytes(ArchiveOf(profile, 2)), full);
    EXPECT_EQ(ReadBytes(profile.StateFile(2)), "[MAIN]\r\nCurrentCheck=2\r\n");
#endif
}


// What the readers get of an archive: its lines, and where the reading ended.
struct Read {
    ArchiveReading reading;
    std::vector<std::string> lines;
};
// With `since` null the reading starts at the oldest line there is; otherwise it goes on from the
// mark, which is the `end` of an earlier reading.
Read ReadLines(const fs::path& archive, const ArchiveMark* since = nullptr) {
    Read read;
    read.reading = ReadArchiveLines(archive.u16string(),
                                    [&](std::string_view line) { read.lines.emplace_back(line); }, since);
    return read;
}
using Lines = std::vector<std::string>;

// What happens to the journal between two calls of one object: emptied by the
// tool, removed by hand, or replaced by another file. The next record goes to
// the file at the journal's path, and every record made since is there.
TEST(Archive, TheNextRecordGoesToTheJournalAtItsPath) {
    // Has a time of the full shape because ArchiveLines checks it in every line; it is expected
    // back with T in its place.
    const std::string kept = R"({"kind":"text","register":3,"time":"2026-12-21T10:00:00"})" "\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        std::vector<std::string> before;  // the lines left of what was there
        // False for the change made through ClearArchive, which runs without
        // LetGoBeforeHandChanges being called first.
        bool byHand = true;
    };
    const Case cases[] = {
        {"cleared", [](const fs::path&) { ASSERT_TRUE(ClearArchive(3).done); }, {}, false},
        {"removed", [](const fs::path& journal) { fs::remove(journal); }, {}},
        {"replaced",
         [&](const fs::path& journal) {
             // Written under another name and renamed over the journal, so that the path leads to
             // a different file and not to the same one with new contents.
             fs::path other = journal.string() + ".new";
             WriteBytes(other, kept);
             fs::rename(other, journal);
         },
         {R"({"kind":"text","register":3,"time":"T"})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProfile profile;
        TestSession s;
        ASSERT_TRUE(IsInt(CallWith(s, u"ProcessCheck", {{0, HostInt(3)}}).params[3], 1));
        if (c.byHand) LetGoBeforeHandChanges(s);
        c.change(ArchiveOf(profile, 3));
        // The record of receipt 1 is gone with the old journal, yet the numbers must go on with 2
        // and 3.
        for (int32_t document : {2, 3})
            ASSERT_TRUE(IsInt(CallWith(s, u"ProcessCheck", {{0, HostInt(3)}}).params[3], document));
        std::vector<std::string> lines = c.before;
        // No shift was opened and only the register was passed, so the records show shift 0 and
        // null for both inputs.
        for (int document : {2, 3})
            lines.push_back(R"({"kind":"receipt","register":3,"time":"T","shift":0,"doc":)" +
                            std::to_string(document) +
                            R"(,"fiscalSign":"00010101","input":{"Electronically":null,"CheckPackage":null}})");
        EXPECT_EQ(ArchiveLines(ArchiveOf(profile, 3)), lines);
    }
}

TEST(ArchiveReading, TheOlderPartThenTheJournalsWholeLines) {
    const struct {
        // No value means that there is no older part at all, a case apart from an empty one.
        std::optional<std::string> older;
        // A piece without its line feed is left out of either part: an older "a\nb" gives "a"
        // alone, and the journal's lines follow it.
        std::string journal;
        Lines lines;
    } cases[] = {
        {{}, "a\nb\n", {"a", "b"}},
        // An empty line is given too, so that lines can be counted.
        {{}, "a\n\nb", {"a", ""}},
        {"a\nb\n", "c\nd", {"a", "b", "c"}},
        {"", "a\n", {"a"}},
        {"a\nb", "c\n", {"a", "c"}},
        // A trim killed before it emptied the journal: no line twice.
        {"a\nb\n", "a\nb\nc\n", {"a", "b", "c"}},
        {"a\nb\n", "a\nb\n", {"a", "b"}},
        // A line a megabyte and more long, read in pieces.
        {std::string(3 << 20, 'x') + "\n", "c\n", {std::string(3 << 20, 'x'), "c"}},
    };
    for (const auto& c : cases) {
        LockedArchive archive;
        WriteBytes(archive.path, c.journal);
        if (c.older) WriteBytes(archive.path.string() + ".1", *c.older);
        Read read = ReadLines(archive.path);
        EXPECT_EQ(read.reading.status, ArchiveReading::Status::Done);
        EXPECT_EQ(read.lines, c.lines) << c.journal;
    }
}

// Of a line past the longest held, only its start comes, one byte past the
// bound, however the pieces read fall: the reader knows it by its length.
TEST(ArchiveReading, OfALineTooLongOnlyItsStartIsHeld) {
    LockedArchive archive;
    // That is 1572864 bytes. The line of y has exactly this length and comes whole; the lines of x
    // are twice as long and come as 1572865 bytes.
    const size_t longest = (size_t{3} << 20) / 2;
    std::string huge(3 << 20, 'x');
    WriteBytes(archive.path.string() + ".1", "a\n" + huge + "\n");
    WriteBytes(archive.path, std::string(longest, 'y') + "\n" + huge + "\nb\n");
    std::vector<size_t> sizes;
    ReadArchiveLines(archive.path.u16string(), [&](std::string_view line) { sizes.push_back(line.size()); },
                     nullptr, longest);
    // The lines after a cut one are still found at their own start: "b" comes as one byte after
    // the second long line.
    EXPECT_EQ(sizes, (std::vector<size_t>{1, longest + 1, longest, longest + 1, 1}));
}

TEST(ArchiveReading, SinceTheLastReadingAcrossTrims) {
    LockedArchive archive;
    fs::path older = archive.path.string() + ".1";
    WriteBytes(archive.path, "1\n2\n");
    Read first = ReadLines(archive.path);
    ASSERT_EQ(first.lines, (Lines{"1", "2"}));
    // Nothing was added behind the mark, so nothing is given again.
    EXPECT_EQ(ReadLines(archive.path, &first.reading.end).lines, Lines{});

    // The first two lines stay as they were, so the mark still fits. The "4" has no line feed yet
    // and waits for a later reading.
    WriteBytes(archive.path, "1\n2\n3\n4");
    Read grown = ReadLines(archive.path, &first.reading.end);
    EXPECT_EQ(grown.lines, Lines{"3"});
    // A trim: the journal goes to the older part, and is emptied.
    WriteBytes(older, "1\n2\n3\n4\n");
    WriteBytes(archive.path, "5\n");
    // The mark lies behind "3", because "4" was unfinished at that reading. Now whole in the older
    // part, it comes first, and the journal's "5" follows.
    Read trimmed = ReadLines(archive.path, &grown.reading.end);
    EXPECT_EQ(trimmed.lines, (Lines{"4", "5"}));
    // Two trims since: all that is left.
    WriteBytes(older, "6\n7\n");
    WriteBytes(archive.path, "8\n");
    // Uses the same mark as the reading before, but the lines it was taken from are in neither
    // file now, so the reading gives both parts from their start.
    Read twice = ReadLines(archive.path, &grown.reading.end);
    EXPECT_EQ(twice.lines, (Lines{"6", "7", "8"}));
    // The mark from a reading that had to start over serves the next one like any other.
    EXPECT_EQ(ReadLines(archive.path, &twice.reading.end).lines, Lines{});
}

TEST(ArchiveReading, WhatIsNoArchiveIsTold) {
    LockedArchive archive;
    // A missing archive has a status of its own and does not count as a failed reading.
    EXPECT_EQ(ReadLines(archive.path).reading.status, ArchiveReading::Status::Missing);
    EXPECT_FALSE(fs::exists(archive.path)) << "a reader makes nothing";
    fs::create_directory(archive.path);
    Read folder = ReadLines(archive.path);
    EXPECT_EQ(folder.reading.status, ArchiveReading::Status::Failed);
    EXPECT_EQ(folder.reading.reason, "is not a regular file");
    // Frees the path for the link made next.
    fs::remove(archive.path);

    fs::path target = archive.profile.AppData() / "elsewhere";
    // The link's target is a regular file with a whole line, so only the link itself can be the
    // reason for refusing it.
    WriteBytes(target, "a\n");
    std::error_code error;
    // This form reports failure in `error` and does not throw, so a system that refuses links
    // skips the rest instead of failing it.
    fs::create_symlink(target, archive.path, error);
    if (error || !fs::is_symlink(archive.path)) GTEST_SKIP() << "no links here";
    Read link = ReadLines(archive.path);
    EXPECT_EQ(link.reading.status, ArchiveReading::Status::Failed);
    EXPECT_EQ(link.reading.reason, "is a link");
    // The refusal has to come before any line of the target is given out.
    EXPECT_EQ(link.lines, Lines{});
}

}  // namespace
