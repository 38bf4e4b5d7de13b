// Writes the system refuses: something in the way of the state folder or its
// files, after the driver object has used them. The call answers false with
// nothing written and nothing on disk changed, and GetLastError says why; once
// the way is clear, a new object makes the folders again.
#include <filesystem>
#include <functional>
#include <map>

#include "ExpectedAnswer.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "TestText.h"
#include "unicode.h"

namespace fs = std::filesystem;

namespace {

// Every path under the profile, with a file's bytes (nothing for a folder).
std::map<std::string, std::optional<std::string>> Tree(const TempProfile& profile) {
    std::map<std::string, std::optional<std::string>> tree;
    for (const auto& entry : fs::recursive_directory_iterator(profile.AppData()))
        tree[fs::relative(entry.path(), profile.AppData()).generic_string()] = ReadBytes(entry.path());
    return tree;
}

void MakeFile(const fs::path& path) { WriteBytes(path, "in the way\r\n"); }
fs::path Beside(const fs::path& file, const char* suffix) {
    return file.parent_path() / (file.stem().string() + suffix);
}

void ExpectLastError(TestSession& s, int32_t code, const std::string& bytes) {
    EXPECT_TRUE(ExpectAnswer(s, u"GetLastError", {Int(code), {{0, Text(bytes)}}}));
}

// Answered in the driver's way: the call itself succeeds, its result is false.
void ExpectRefused(TestSession& s, const char16_t* method, const TempProfile& profile) {
    EXPECT_TRUE(ExpectAnswer(s, method, Answer{Bool(false), {}}, {{0, HostInt(1)}}));
    std::string path = Utf16ToUtf8(profile.StateFile(1).u16string());
    ExpectLastError(s, 2, "Unable to write to " + FixedText(path));
}

CallResult NumberReceipt(TestSession& s) {
    std::vector<V8Variant> params(7, HostEmpty());
    params[0] = HostInt(1);
    return s.Call(u"ProcessCheck", params);
}

TEST(StoreFaults, RefusedWritesChangeNothingAndANewObjectRecovers) {
    using Step = std::function<void(const TempProfile&)>;
    struct Case {
        const char* what;
        Step block;
        Step clear;    // nothing: a new object clears the way itself
        int32_t next;  // the document number a new object gives once the way is clear
    };
    const Case cases[] = {
        {"state folder removed", [](const TempProfile& p) { fs::remove_all(p.StateFolder()); },
         nullptr, 1},
        {"a file where the state folder was",
         [](const TempProfile& p) {
             fs::remove_all(p.StateFolder());
             MakeFile(p.StateFolder());
         },
         [](const TempProfile& p) { fs::remove(p.StateFolder()); }, 1},
        {"a file where the first folder was",
         [](const TempProfile& p) {
             fs::remove_all(p.AppData() / "1C");
             MakeFile(p.AppData() / "1C");
         },
         [](const TempProfile& p) { fs::remove(p.AppData() / "1C"); }, 1},
        {"a folder where the state file was",
         [](const TempProfile& p) {
             fs::remove(p.StateFile(1));
             fs::create_directory(p.StateFile(1));
         },
         [](const TempProfile& p) { fs::remove(p.StateFile(1)); }, 1},
        {"a folder where the archive, the lock file, was",
         [](const TempProfile& p) {
             fs::remove(Beside(p.StateFile(1), ".journal"));
             fs::create_directory(Beside(p.StateFile(1), ".journal"));
         },
         [](const TempProfile& p) { fs::remove(Beside(p.StateFile(1), ".journal")); }, 2},
        {"a folder where the new content goes first",
         [](const TempProfile& p) { fs::create_directory(Beside(p.StateFile(1), ".txt.tmp")); },
         [](const TempProfile& p) { fs::remove(Beside(p.StateFile(1), ".txt.tmp")); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempProfile profile;
        TestSession used;
        ASSERT_TRUE(used.Call(u"SetParameter", {used.Text("NPP"), HostInt(1)}).ok);
        ASSERT_TRUE(used.CallWithEmpty(u"Open").ok);
        CallResult first = NumberReceipt(used);
        ASSERT_TRUE(first.ok && IsInt(first.params[3], 1));

        LetGoBeforeHandChanges(used);
        c.block(profile);
        auto before = Tree(profile);
        std::vector<const char16_t*> writers = {u"OpenShift", u"CloseShift", u"ProcessCheck",
                                                u"ProcessCorrectionCheck"};
        // Open writes only when the file is missing.
        if (!fs::is_regular_file(profile.StateFile(1))) writers.push_back(u"Open");
        for (const char16_t* method : writers) ExpectRefused(used, method, profile);
        // Reading never fails, and a call that succeeds clears the error.
        EXPECT_TRUE(used.CallWithEmpty(u"GetCurrentStatus").ok);
        ExpectLastError(used, 0, FixedText("Нет ошибок"));
        EXPECT_EQ(Tree(profile), before);
        if (c.clear) {
            // Nor can a new object get past what is in the way, or move it.
            TestSession fresh;
            ExpectRefused(fresh, u"ProcessCheck", profile);
            EXPECT_EQ(Tree(profile), before);
            c.clear(profile);
        }

        TestSession next;
        CallResult receipt = NumberReceipt(next);
        EXPECT_TRUE(receipt.ok);
        EXPECT_TRUE(IsInt(receipt.params[3], c.next));
        EXPECT_TRUE(fs::is_regular_file(profile.StateFile(1)));
    }
}

}  // namespace
