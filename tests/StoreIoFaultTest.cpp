// Each step of a receipt's write failing in turn, through a build of the
// library whose platform layer fails a step on demand: the call is refused,
// the state folder is byte for byte as before, and the next call succeeds.
#include <filesystem>
#include <map>

#include "ArchiveSnapshot.h"
#include "DocumentArchive.h"
#include "HostEnvironment.h"
#include "TempProfile.h"
#include "TestSession.h"

namespace fs = std::filesystem;

namespace {

V8Library& FaultyLibrary() {
    static V8Library library(ProgramDirectory() + "/" VESTREL_IO_FAULTS_LIBRARY);
    return library;
}

// The state files and anything named after them (a temporary file left
// behind), with their bytes; the locks, made once and empty, are not counted.
std::map<std::string, std::optional<std::string>> StateFiles(const TempProfile& profile) {
    std::map<std::string, std::optional<std::string>> files;
    for (const auto& entry : fs::directory_iterator(profile.StateFolder())) {
        std::string name = entry.path().filename().string();
        if (name.find(".txt") != std::string::npos) files[name] = ReadBytes(entry.path());
    }
    return files;
}

CallResult Receipt(TestSession& s) {
    std::vector<V8Variant> params(7, HostEmpty());
    params[0] = HostInt(1);
    return s.Call(u"ProcessCheck", params);
}

TEST(IoFaults, EveryStepOfAReceiptFailsCleanly) {
    ASSERT_TRUE(FaultyLibrary().Loaded()) << FaultyLibrary().Error();
    const char16_t* steps[] = {u"write", u"flush", u"rename",
#if !defined(_WIN32)
                               u"folder-flush",
#endif
    };
    for (const char16_t* step : steps) {
        SCOPED_TRACE(std::string(step, step + std::char_traits<char16_t>::length(step)));
        TempProfile profile;
        TestSession s(FaultyLibrary(), u"TMyClass");
        ASSERT_TRUE(s.Call(u"SetParameter", {s.Text("NPP"), HostInt(1)}).ok);
        ASSERT_TRUE(s.CallWithEmpty(u"Open").ok);
        ASSERT_TRUE(Receipt(s).ok);
        auto before = StateFiles(profile);

        std::u16string name(step);
        SetVariable(u"VESTREL_IO_FAULT", &name);
        EXPECT_TRUE(IsRefused(s, Receipt(s), "Unable to write to"));
        // A register's first write too: no file where there was none.
        ASSERT_TRUE(s.Call(u"SetParameter", {s.Text("NPP"), HostInt(2)}).ok);
        EXPECT_TRUE(IsRefused(s, s.CallWithEmpty(u"Open"), "Unable to write to"));
        SetVariable(u"VESTREL_IO_FAULT", nullptr);
        EXPECT_EQ(StateFiles(profile), before);

        CallResult next = Receipt(s);
        EXPECT_TRUE(next.ok);
        EXPECT_TRUE(IsInt(next.params[3], 2));
    }
}


// Register 1 of the library whose steps fail on demand, with one receipt
// recorded and its journal filled to half the bound: each record from here
// on would trim it.
struct HalfFullRegister {
    TempProfile profile;
    TestSession s{FaultyLibrary(), u"TMyClass"};
    fs::path journal = profile.StateFolder() / "Vestrel_1.journal";
    std::string first;  // the receipt's record

    void Fill() {
        ASSERT_TRUE(FaultyLibrary().Loaded()) << FaultyLibrary().Error();
        ASSERT_TRUE(s.Call(u"SetParameter", {s.Text("NPP"), HostInt(1)}).ok);
        ASSERT_TRUE(s.CallWithEmpty(u"Open").ok);
        ASSERT_TRUE(Receipt(s).ok);
        first = ReadBytes(journal).value_or("");
        ASSERT_FALSE(first.empty());
        auto pad = [](size_t size) { return "{\"kind\":\"pad\",\"" + std::string(size - 16, 'x') + "\"}\n"; };
        std::string bytes = first;
        while (bytes.size() + 2000 < kArchiveBound / 2) bytes += pad(1000);
        bytes += pad(kArchiveBound / 2 - 50 - bytes.size());
        WriteBytes(journal, bytes);
    }
};

// The archive's lines, all or those since a reading's end, which `end` then becomes.
std::vector<std::string> ReadLines(const fs::path& journal, ArchiveMark* end = nullptr) {
    std::vector<std::string> lines;
    ArchiveReading reading = ReadArchiveLines(
        journal.u16string(), [&](std::string_view line) { lines.emplace_back(line); }, end);
    if (end) *end = reading.end;
    return lines;
}

// The archive's trim failing at each step of putting its older part in place:
// the receipt is made and recorded, and no record is lost; the next trim goes.
TEST(IoFaults, ATrimThatCannotWriteLosesNothing) {
    HalfFullRegister r;
    ASSERT_NO_FATAL_FAILURE(r.Fill());
    TestSession& s = r.s;
    const fs::path& journal = r.journal;
    const std::string& first = r.first;
    auto lines = [&] { return ReadLines(journal).size(); };
    size_t records = lines();

    const char16_t* steps[] = {u"write@.journal.1", u"flush@.journal.1", u"rename@.journal.1",
#if !defined(_WIN32)
                               u"folder-flush@.journal.1",
#endif
    };
    for (const char16_t* step : steps) {
        std::u16string name(step);
        SetVariable(u"VESTREL_IO_FAULT", &name);
        ASSERT_TRUE(Receipt(s).ok);
        SetVariable(u"VESTREL_IO_FAULT", nullptr);
        EXPECT_EQ(lines(), ++records) << "every record kept";
        EXPECT_FALSE(fs::exists(journal.string() + ".1"));
    }
    ASSERT_TRUE(Receipt(s).ok);
    EXPECT_EQ(ReadBytes(journal.string() + ".1").value_or("").substr(0, first.size()), first);
    EXPECT_EQ(lines(), ++records) << "the trim moved the journal whole";
}

// A trim whose cut fails, as one killed between its rename and its cut: the
// older part is a copy of the journal's start. A follower reading on from
// where it was gets each record once, then and after the next trim.
TEST(IoFaults, AFollowerSeesEachRecordOnceAcrossATrimCutShort) {
    HalfFullRegister r;
    ASSERT_NO_FATAL_FAILURE(r.Fill());
    TestSession& s = r.s;
    const fs::path& journal = r.journal;
    ArchiveMark followed;
    size_t records = ReadLines(journal, &followed).size();

    std::u16string cut = u"cut@.journal";
    SetVariable(u"VESTREL_IO_FAULT", &cut);
    CallResult cutShort = Receipt(s);
    SetVariable(u"VESTREL_IO_FAULT", nullptr);
    ASSERT_TRUE(cutShort.ok);
    ASSERT_TRUE(fs::exists(journal.string() + ".1"));
    ASSERT_GT(fs::file_size(journal), kArchiveBound / 2) << "the journal was not cut";
    std::vector<std::string> since = ReadLines(journal, &followed);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_NE(since[0].find("\"doc\":2"), std::string::npos) << since[0];
    EXPECT_EQ(ReadLines(journal).size(), records + 1);

    ASSERT_TRUE(Receipt(s).ok);
    since = ReadLines(journal, &followed);
    ASSERT_EQ(since.size(), 1u);
    EXPECT_NE(since[0].find("\"doc\":3"), std::string::npos) << since[0];
    EXPECT_EQ(ReadLines(journal).size(), records + 2);
    EXPECT_EQ(ReadLines(journal, &followed), std::vector<std::string>{});
}

}  // namespace
