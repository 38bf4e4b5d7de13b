// Where the state may not go and what may not redirect it: no profile folder
// known, links planted beside the state file or standing in for it or for its
// archive, a FIFO in their place, and UTF-8 state files that are not well-formed.
#include <filesystem>
#include <optional>

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "HostEnvironment.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

// Makes a receipt through ProcessCheck, whose seven parameters are all empty but the first, the
// register's number. The tests read the document number back from params[3].
CallResult Receipt(TestSession& s, int32_t number = 1) {
    std::vector<V8Variant> params(7, HostEmpty());
    params[0] = HostInt(number);
    return s.Call(u"ProcessCheck", params);
}

// A failed SetParameter is only recorded as a test failure, so Open is still called and its result
// is the one the caller judges.
CallResult OpenRegister(TestSession& s, int32_t number) {
    EXPECT_TRUE(s.Call(u"SetParameter", {s.Text("NPP"), HostInt(number)}).ok);
    return s.CallWithEmpty(u"Open");
}

// Sets variables for the life of the object, and puts back what was there.
class Variables {
public:
    // The old value is read before the new one goes in. An empty optional reaches SetVariable as a
    // null pointer, and an old value that reads as empty is put back the same way.
    void Set(const char16_t* name, std::optional<std::u16string> value) {
        std::u16string old = PlatformGetEnv(name);
        saved_.push_back({name, old.empty() ? std::nullopt : std::optional(old)});
        SetVariable(name, value ? &*value : nullptr);
    }
    // Restores last to first, so a name set twice ends at its first value: with x replaced by y
    // and then z, the saved y goes back first and x after it.
    ~Variables() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            SetVariable(it->first, it->second ? &*it->second : nullptr);
    }

private:
    // The names are kept as bare pointers, so they must outlive the object; the string literals
    // passed here do.
    std::vector<std::pair<const char16_t*, std::optional<std::u16string>>> saved_;
};

// The current folder of the process is an empty one of its own meanwhile.
class InEmptyFolder {
public:
    // The initializer notes the old folder before the body moves the process. A file written under
    // a relative path then lands in this folder, where a test can find it.
    explicit InEmptyFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    ~InEmptyFolder() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// Each case leaves no usable variable, and four calls must then be refused for the same reason.
// Afterwards three places are checked for stray output: the current folder, the root of the file
// system and the profile itself.
TEST(NoProfile, NothingIsWrittenAnywhere) {
    struct Case {
        const char* what;
        std::optional<std::u16string> appData, xdgDataHome, home;
    };
#if defined(_WIN32)
    // On Windows "C:Roaming" depends on the current folder of drive C, and "\Roaming" on the
    // current drive, so neither is a full path although both look rooted.
    const Case cases[] = {
        {"APPDATA unset", {}, {}, {}},
        {"APPDATA relative", u"Roaming", {}, {}},
        {"APPDATA on a drive but relative", u"C:Roaming", {}, {}},
        {"APPDATA from the drive's root", u"\\Roaming", {}, {}},
    };
#else
    // The last case ends in half of a surrogate pair, which has no well-formed UTF-8 form.
    const Case cases[] = {
        {"all three unset", {}, {}, {}},
        {"all three relative", u"appdata", u"data", u"home"},
        {"APPDATA not UTF-8, the others unset", u"/tmp/\xD800", {}, {}},
    };
#endif
    TempProfile profile;
    const fs::path root = fs::current_path().root_path() / "1C";
    // The machine may already have such a folder, so the check below compares with this answer
    // instead of demanding that there is none.
    const bool rootHadOne = fs::exists(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path here = profile.AppData() / "current";
        // Declared inside the loop and after the profile, so each pass goes back to the previous
        // folder before the next case starts and before the profile is destroyed.
        InEmptyFolder current(here);
        Variables variables;
        variables.Set(u"APPDATA", c.appData);
#if !defined(_WIN32)
        variables.Set(u"XDG_DATA_HOME", c.xdgDataHome);
        variables.Set(u"HOME", c.home);
#endif
        TestSession s;
        const char reason[] = "No application-data folder is known";
        EXPECT_TRUE(IsRefused(s, OpenRegister(s, 1), reason));
        std::vector<V8Variant> shift(5, HostEmpty());
        shift[0] = HostInt(1);
        EXPECT_TRUE(IsRefused(s, s.Call(u"OpenShift", shift), reason));
        EXPECT_TRUE(IsRefused(s, Receipt(s), reason));
        // Even reading is refused without a folder, unlike a state file that is there but can't be
        // read, which gives defaults.
        EXPECT_TRUE(IsRefused(s, s.CallWithEmpty(u"GetCurrentStatus"), reason));

        EXPECT_TRUE(fs::is_empty(here));
        EXPECT_EQ(fs::exists(root), rootHadOne);
        EXPECT_FALSE(fs::exists(profile.AppData() / "1C"));
    }
}

#if !defined(_WIN32)
// With APPDATA relative, the state must go under the absolute XDG_DATA_HOME. The test doesn't
// create the "data" folder, so the call has to, and a folder made from the relative name would
// show in the current one.
TEST(NoProfile, ARelativeVariableIsPassedOver) {
    TempProfile profile;
    InEmptyFolder current(profile.AppData() / "current");
    Variables variables;
    variables.Set(u"APPDATA", u"appdata");
    variables.Set(u"XDG_DATA_HOME", profile.AppData().u16string() + u"/data");
    TestSession s;
    EXPECT_TRUE(Receipt(s).ok);
    EXPECT_TRUE(fs::is_regular_file(profile.AppData() / "data/1C/1cv8/Vestrel/Vestrel_1.txt"));
    EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST(NoProfile, AnOverlongSlashIsNoPath) {
    // "/" as two bytes must not lead into a folder of another name.
    TempProfile profile;
    // The literal is split because "e" is a hexadecimal digit: unsplit, the escape \xAF would run
    // on into "elsewhere".
    std::string overlong = profile.AppData().string() + "\xC0\xAF" "elsewhere";
    // Copied into a string, since the pointer from getenv may not survive the setenv that follows.
    std::string saved = getenv("APPDATA") ? getenv("APPDATA") : "";
    setenv("APPDATA", overlong.c_str(), 1);
    Variables variables;
    variables.Set(u"XDG_DATA_HOME", {});
    variables.Set(u"HOME", {});
    TestSession s;
    EXPECT_TRUE(IsRefused(s, Receipt(s), "No application-data folder is known"));
    setenv("APPDATA", saved.c_str(), 1);
    // Had the two bytes been read as a slash, the state would have gone to "elsewhere" inside this
    // folder.
    EXPECT_TRUE(fs::is_empty(profile.AppData()));
}
#endif

// Links are made as the user may make them; a system that lets this user make
// none skips the test.
bool MadeLink(const fs::path& target, const fs::path& link) {
    std::error_code error;
    // With an error code, a refused link is reported in the result instead of thrown, so the
    // caller can skip.
    fs::create_symlink(target, link, error);
    return !error;
}

TEST(Links, APlantedTemporaryLinkLeavesItsTargetAlone) {
    TempProfile profile;
    TestSession s;
    ASSERT_TRUE(Receipt(s).ok);
    fs::path victim = profile.AppData() / "victim.txt";
    WriteBytes(victim, "not the register's\n");
    fs::path temporary = profile.StateFile(1);
    // Appends to the file name itself, giving Vestrel_1.txt.tmp beside the state file; the
    // operator /= would name something inside it.
    temporary += ".tmp";
    if (!MadeLink(victim, temporary)) GTEST_SKIP() << "no links here";

    CallResult second = Receipt(s);
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(IsInt(second.params[3], 2));
    EXPECT_EQ(ReadBytes(victim), "not the register's\n");
    // Renaming the planted link into place would leave the state file a link to the victim.
    EXPECT_FALSE(fs::is_symlink(profile.StateFile(1)));
    // symlink_status looks at the link itself, so even one whose target is gone would be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temporary)));
}

// The archive is also the register's lock: a link or a FIFO there still takes
// turns, and the call answers as ever, but nothing is written through it.
TEST(Links, NoRecordGoesThroughWhatStandsForTheArchive) {
    TempProfile profile;
    TestSession s;
    ASSERT_TRUE(Receipt(s).ok);
    fs::path archive = profile.StateFolder() / "Vestrel_1.journal";
    fs::remove(archive);
    fs::path victim = profile.AppData() / "victim.log";
    // A line left open at the end, which a record would cut first.
    WriteBytes(victim, "not the register's");
    if (!MadeLink(victim, archive)) GTEST_SKIP() << "no links here";

    // The receipt above was document 1, so the numbering must run on unbroken while the link
    // stands in.
    for (int32_t document : {2, 3}) {
        CallResult next = Receipt(s);
        ASSERT_TRUE(next.ok);
        EXPECT_TRUE(IsInt(next.params[3], document));
    }
    EXPECT_EQ(ReadBytes(victim), "not the register's");
    EXPECT_TRUE(fs::is_symlink(archive));
#if !defined(_WIN32)
    fs::remove(archive);
    ASSERT_EQ(mkfifo(archive.c_str(), 0600), 0);
    // Opening a FIFO for writing normally waits for a reader, and there is none, so the call
    // returning at all is part of what is tested.
    CallResult through = Receipt(s);
    ASSERT_TRUE(through.ok);
    EXPECT_TRUE(IsInt(through.params[3], 4));
    EXPECT_EQ(fs::status(archive).type(), fs::file_type::fifo);
#endif
}

// The write must follow the link: the new content arrives in the target, and the link is still a
// link rather than replaced by a plain file.
TEST(Links, ALinkedStateFileStaysOneFile) {
    TempProfile profile;
    TestSession s;
    ASSERT_TRUE(Receipt(s).ok);
    fs::path elsewhere = profile.AppData() / "elsewhere";
    fs::create_directory(elsewhere);
    fs::rename(profile.StateFile(1), elsewhere / "register.txt");
    if (!MadeLink(elsewhere / "register.txt", profile.StateFile(1))) GTEST_SKIP() << "no links here";

    CallResult second = Receipt(s);
    ASSERT_TRUE(second.ok);
    EXPECT_TRUE(IsInt(second.params[3], 2));
    EXPECT_TRUE(fs::is_symlink(profile.StateFile(1)));
    std::optional<std::string> content = ReadBytes(elsewhere / "register.txt");
    ASSERT_TRUE(content);
    EXPECT_NE(content->find("CurrentCheck=2"), std::string::npos);
    // A count of one shows that no temporary file stayed behind beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}), 1);
}

#if !defined(_WIN32)
TEST(NotAFile, AFifoAtTheStatePathAnswersAtOnce) {
    TempProfile profile;
    TestSession s;
    ASSERT_TRUE(Receipt(s).ok);
    fs::remove(profile.StateFile(1));
    ASSERT_EQ(mkfifo(profile.StateFile(1).c_str(), 0600), 0);

    // Reading gives the defaults, as for any file that cannot be read.
    std::vector<V8Variant> status(5, HostEmpty());
    status[0] = HostInt(1);
    CallResult read = s.Call(u"GetCurrentStatus", status);
    EXPECT_TRUE(read.ok);
    // A receipt was made before, yet the document number reads 0, the default, because the FIFO
    // holds no state.
    EXPECT_TRUE(IsInt(read.params[1], 0));
    EXPECT_TRUE(IsRefused(s, Receipt(s), "Unable to write to"));
    EXPECT_EQ(fs::status(profile.StateFile(1)).type(), fs::file_type::fifo);
}
#endif

TEST(Utf8StateFile, AMalformedValueReadsAsItsDefault) {
    struct Case {
        const char* what;
        std::string digits;
        int32_t document;
    };
    // C0 B7 carries the bits of "7" in two bytes: the low six bits of B7 are 37 in hexadecimal,
    // the code of that digit. In the last two cases a good digit comes first, but the value must
    // still fall to 0, not 7.
    const Case cases[] = {
        {"well-formed", "7", 7},
        {"an overlong 7", "\xC0\xB7", 0},
        {"a stray byte after the digits", "7\x80", 0},
        {"a surrogate after the digits", "7\xED\xA0\x80", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProfile profile;
        fs::create_directories(profile.StateFolder());
        WriteBytes(profile.StateFile(1),
                   "\xEF\xBB\xBF[MAIN]\r\nCurrentSmena=3\r\nCurrentCheck=" + c.digits + "\r\n");
        TestSession s;
        std::vector<V8Variant> status(5, HostEmpty());
        status[0] = HostInt(1);
        CallResult read = s.Call(u"GetCurrentStatus", status);
        ASSERT_TRUE(read.ok);
        EXPECT_TRUE(IsInt(read.params[1], c.document));
        // The shift on the line before still reads as 3, so a malformed value costs only its own
        // key and not the whole file.
        EXPECT_TRUE(IsInt(read.params[2], 3));
    }
}

}  // namespace
