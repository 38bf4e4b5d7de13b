// Our INI codec and the state store against the system's own profile functions
// (Windows only): every sample reads alike, and after the store writes, the
// profile functions find its values and every other key as it was.
#include <windows.h>

#include <filesystem>
#include <map>
#include <vector>

#include "ExpectedAnswer.h"
#include "IniFile.h"
#include "IniSamples.h"
#include "TempProfile.h"
#include "TestSession.h"
#include "unicode.h"
#include "v8napi.h"

namespace fs = std::filesystem;

namespace {

// Both tests take the shared INI samples, write them to files in a temporary profile, and compare
// readings through ShownReading. The first sets the profile functions against IniFile, probe by
// probe. The second notes what the profile functions read, lets a TestSession open a shift over
// that file, and reads it again. The marker below is passed as the default answer, so getting it
// back means that the key is missing.
const wchar_t kMissing[] = L"\x01(missing)";

// Widens byte by byte, which is right for ASCII only; section and key names given here must stay
// within it.
std::wstring W(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// What GetPrivateProfileStringW gives; nothing when it gives the default.
std::optional<std::u16string> ProfileString(const fs::path& file, const char* section,
                                            const char* key) {
    std::vector<wchar_t> buffer(2048);
    // The result counts the characters without the closing null. A value that does not fit in the
    // 2048 places would come back cut short.
    DWORD got = GetPrivateProfileStringW(W(section).c_str(), W(key).c_str(), kMissing,
                                         buffer.data(), static_cast<DWORD>(buffer.size()),
                                         file.wstring().c_str());
    std::wstring text(buffer.data(), got);
    // A key with an empty value gives an empty string here, not nullopt, so the two cases stay
    // apart.
    if (text == kMissing) return std::nullopt;
    return std::u16string(text.begin(), text.end());
}

std::vector<std::wstring> SectionNames(const fs::path& file) {
    std::vector<wchar_t> buffer(65536);
    DWORD got = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()),
                                               file.wstring().c_str());
    std::vector<std::wstring> names;
    // The names come one after another, each with its own null, and an empty one ends the list:
    // after "A" the step is 2 characters to the next name.
    for (const wchar_t* name = buffer.data(); name < buffer.data() + got && *name;
         name += wcslen(name) + 1)
        names.push_back(name);
    return names;
}

// Without a byte-order mark the profile functions read the system's ANSI code
// page, our codec Windows-1251: they agree on other letters only under 1251.
bool ReadsAlikeInThisCodePage(const IniSample& sample, const IniProbe& probe) {
    bool marked = sample.bytes.starts_with("\xFF\xFE") || sample.bytes.starts_with("\xFE\xFF") ||
                  sample.bytes.starts_with("\xEF\xBB\xBF");
    // A probe that expects no value has no letters to disagree on, so it is compared under
    // whatever code page.
    bool ascii = !probe.value || std::all_of(probe.value->begin(), probe.value->end(),
                                             [](char16_t c) { return c < 0x80; });
    return marked || ascii || GetACP() == 1251;
}

TEST(ProfileFunctions, ReadWhatOurCodecReads) {
    TempProfile profile;
    int count = 0;
    for (const IniSample& sample : IniSamples()) {
        if (!sample.settled) continue;
        // A file of its own each: the profile functions may keep one they read.
        fs::path file = profile.AppData() / ("sample" + std::to_string(++count) + ".ini");
        WriteBytes(file, sample.bytes);
        // The codec gets the bytes directly, the profile functions the file holding the same
        // bytes.
        IniFile ini(sample.bytes);
        for (const IniProbe& probe : sample.probes) {
            if (!ReadsAlikeInThisCodePage(sample, probe)) continue;
            EXPECT_EQ(ShownReading(ProfileString(file, probe.section, probe.key)),
                      ShownReading(ini.Read(probe.section, probe.key)))
                << sample.what << ": [" << probe.section << "] " << probe.key;
        }
    }
}

TEST(ProfileFunctions, FindWhatTheStoreWroteAndEverythingElseAsItWas) {
    const char* const written[] = {"CurrentSmena", "CurrentCheck", "Status"};
    for (const IniSample& sample : IniSamples()) {
        if (!sample.settled) continue;
        SCOPED_TRACE(sample.what);
        TempProfile profile;
        fs::create_directories(profile.StateFolder());
        fs::path file = profile.StateFile(5);
        // The sample must be in place before the session opens the shift, since the store is to
        // find it as register 5's own file.
        WriteBytes(file, sample.bytes);

        std::map<std::string, std::optional<std::u16string>> before;
        // Taken before the call, because the store rewrites this very file.
        for (const IniProbe& probe : sample.probes)
            before[std::string(probe.section) + "/" + probe.key] =
                ProfileString(file, probe.section, probe.key);
        std::vector<std::wstring> sections = SectionNames(file);

        TestSession s;
        std::vector<V8Variant> params = {HostInt(5), HostEmpty(), HostEmpty(), HostEmpty(),
                                         HostEmpty()};
        CallResult opened = s.Call(u"OpenShift", params);
        ASSERT_TRUE(opened.ok);
        // The store read the numbers that the profile functions read.
        for (int k = 0; k < 2; ++k) {
            int32_t read = 0;
            // A key that the sample does not probe under this exact spelling stands as empty text
            // here, so a sample that holds a number for it must also probe it.
            std::u16string text = before["MAIN/" + std::string(written[k])].value_or(u"");
            // Text that is no number counts as 0, so the call must then answer 1.
            if (!V8TryStrToInt(text, read)) read = 0;
            EXPECT_TRUE(IsInt(opened.params[3 + k], read + 1)) << written[k];
        }

        const std::u16string values[] = {Utf8ToUtf16(std::to_string(opened.params[3].lVal)),
                                         Utf8ToUtf16(std::to_string(opened.params[4].lVal)), u"2"};
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(ShownReading(ProfileString(file, "MAIN", written[k])), ShownReading(values[k]))
                << written[k];
        for (const IniProbe& probe : sample.probes) {
            std::string name = std::string(probe.section) + "/" + probe.key;
            bool set = std::string(probe.section) == "MAIN" &&
                       std::any_of(std::begin(written), std::end(written),
                                   [&](const char* key) { return name == "MAIN/" + std::string(key); });
            if (!set) {
                EXPECT_EQ(ShownReading(ProfileString(file, probe.section, probe.key)),
                          ShownReading(before[name]))
                    << name;
            }
        }
        // Section names match whatever their letter case: a sample with [main] must gain no second
        // section, and one without it gets MAIN at the end, the order of the others kept.
        bool hadMain = std::any_of(sections.begin(), sections.end(),
                                   [](const std::wstring& n) { return _wcsicmp(n.c_str(), L"MAIN") == 0; });
        if (!hadMain) sections.push_back(L"MAIN");
        EXPECT_EQ(SectionNames(file), sections);
    }
}

}  // namespace
