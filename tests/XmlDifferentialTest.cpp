// Our XML reader against pugixml: the fuzzer's seeds, each as it stands and
// with every third byte removed or replaced by a character of the markup.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "XmlAgainstPugixml.h"

namespace {

std::vector<std::string> Seeds() {
    std::vector<std::string> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(VESTREL_XML_SEEDS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream content;
        content << file.rdbuf();
        seeds.push_back(content.str());
    }
    return seeds;
}

TEST(XmlAgainstPugixml, SeedsReadTheSame) {
    size_t wellFormed = 0;
    for (const std::string& seed : Seeds()) {
        wellFormed += ParseXml(seed).wellFormed;
        EXPECT_EQ(XmlAgainstPugixml(seed), "") << seed;
    }
    EXPECT_GE(wellFormed, 10u);
}

TEST(XmlAgainstPugixml, DamagedSeedsAgree) {
    const std::string markup = "<>&;\"'/=![]-?#x \x01";
    for (const std::string& seed : Seeds()) {
        for (size_t at = 0; at < seed.size(); at += 3) {
            std::string removed = seed;
            removed.erase(at, 1);
            ASSERT_EQ(XmlAgainstPugixml(removed), "") << removed;
            for (char c : markup) {
                std::string replaced = seed;
                replaced[at] = c;
                ASSERT_EQ(XmlAgainstPugixml(replaced), "") << replaced;
            }
        }
    }
}

}  // namespace
