/*
 * Ranks known names against a mistyped one and words the best of them as a suggestion. Both sides
 * are folded to lower-case UTF-16, and a stable sort orders the names by whether they contain the
 * typed text, then by edit distance, so ties keep the order of the caller's list. With no names
 * the suggestion is an empty string, which can be appended to a message as it is.
 */
#include "NearestNames.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "../platform/unicode.h"

namespace {

std::u16string Folded(std::string_view utf8) {
    std::u16string text = Utf8ToUtf16(utf8);
    for (char16_t& c : text) {
        // Both alphabets keep their small letters 0x20 above the capitals; Ё lies outside А to Я
        // and needs its own case.
        if ((c >= u'A' && c <= u'Z') || (c >= u'А' && c <= u'Я')) c += 0x20;
        else if (c == u'Ё') c = u'ё';
    }
    return text;
}

// Levenshtein distance in a single row: after pass i, row[j] is the cost of turning the first i
// characters of a into the first j of b. The old row[j - 1] is overwritten before it is needed, so
// diagonal saves it. "on" against "off" gives 2.
size_t EditDistance(const std::u16string& a, const std::u16string& b) {
    std::vector<size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row.back();
}

}  // namespace

std::vector<std::string> NearestNames(std::string_view typed, const std::vector<std::string>& names,
                                      size_t count) {
    const std::u16string wanted = Folded(typed);
    std::vector<std::tuple<bool, size_t, std::string>> ranked;
    for (const std::string& name : names) {
        std::u16string folded = Folded(name);
        // False sorts before true, so names containing the text lead. An empty typed text is found
        // in any name, which leaves the shorter names first.
        ranked.emplace_back(folded.find(wanted) == std::u16string::npos,
                            EditDistance(wanted, folded), name);
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
    });
    std::vector<std::string> nearest;
    for (const auto& entry : ranked) {
        if (nearest.size() == count) break;
        if (std::find(nearest.begin(), nearest.end(), std::get<2>(entry)) == nearest.end())
            nearest.push_back(std::get<2>(entry));
    }
    return nearest;
}

std::string NearestOf(std::string_view typed, const std::vector<std::string>& names) {
    std::string nearest;
    for (const std::string& candidate : NearestNames(typed, names, 3))
        nearest += (nearest.empty() ? "; nearest: " : ", ") + candidate;
    return nearest;
}
