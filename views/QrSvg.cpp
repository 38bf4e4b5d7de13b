#include "QrSvg.h"

#include <array>
#include <bit>
#include <cstdint>

#include <qrcodegen.h>

namespace {

constexpr int kQuietZone = 4;
constexpr int kMostModules = qrcodegen_VERSION_MAX * 4 + 17;  // a side of the largest code
// Every mask reads alike; trying all eight for the fewest look-alike patterns
// took most of a page's time, one code per receipt.
constexpr qrcodegen_Mask kMask = qrcodegen_Mask_2;

// A path's numbers are below 1000, a code being at most 177 modules wide.
char* PutNumber(char* at, int number) {
    if (number >= 100) *at++ = static_cast<char>('0' + number / 100);
    if (number >= 10) *at++ = static_cast<char>('0' + number / 10 % 10);
    *at++ = static_cast<char>('0' + number % 10);
    return at;
}

// A row of a code, a bit a module, dark ones set. Its runs are found a word at
// a time: a branch on every module mispredicts, the modules being masked to
// look random.
using Row = std::array<uint64_t, (kMostModules + 63) / 64>;

// The first module from `from` (within the row) on that is dark, or light;
// past the row's end all are light. No dark one: one past the last word.
int Next(const Row& row, int from, bool dark) {
    size_t word = from / 64;
    uint64_t bits = (dark ? row[word] : ~row[word]) & ~uint64_t{0} << from % 64;
    while (bits == 0) {
        if (++word == row.size()) return static_cast<int>(word * 64);
        bits = dark ? row[word] : ~row[word];
    }
    return static_cast<int>(word * 64) + std::countr_zero(bits);
}

char* PutText(char* at, std::string_view text) {
    for (char c : text) *at++ = c;
    return at;
}

}  // namespace

bool AppendQrSvg(std::string& out, const std::string& text, int modulePixels) {
    // The library works in these two buffers, without allocating.
    uint8_t code[qrcodegen_BUFFER_LEN_MAX], work[qrcodegen_BUFFER_LEN_MAX];
    if (!qrcodegen_encodeText(text.c_str(), work, code, qrcodegen_Ecc_MEDIUM, qrcodegen_VERSION_MIN,
                              qrcodegen_VERSION_MAX, kMask, true))
        return false;
    int size = qrcodegen_getSize(code);
    std::string side = std::to_string(size + 2 * kQuietZone);
    std::string pixels = std::to_string((size + 2 * kQuietZone) * modulePixels);
    out.append("<svg class=\"qr\" width=\"").append(pixels).append("\" height=\"").append(pixels);
    out.append("\" viewBox=\"0 0 ").append(side).append(" ").append(side);
    out.append("\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" "
               "fill=\"#fff\"/><path stroke=\"#000\" d=\"");
    // A run of dark modules in a row is one stroke a module thick along the
    // row's middle, a move and a length from the run before it. A row is laid
    // out in a buffer for its most runs (every other module dark), 16
    // characters each at most.
    char path[(kMostModules + 1) / 2 * 16];
    for (int y = 0; y < size; ++y) {
        Row row{};
        for (int x = 0; x < size; ++x)
            row[x / 64] |= uint64_t{qrcodegen_getModule(code, x, y)} << x % 64;
        char* at = path;
        int pen = -1;  // where the row's last run ended; -1 before its first
        for (int x = Next(row, 0, true); x < size; x = Next(row, pen, true)) {
            int end = Next(row, x, false);
            if (pen < 0) {
                *at++ = 'M';
                at = PutNumber(at, x + kQuietZone);
                *at++ = ' ';
                at = PutText(PutNumber(at, y + kQuietZone), ".5h");
            } else {
                *at++ = 'm';
                at = PutText(PutNumber(at, x - pen), " 0h");
            }
            at = PutNumber(at, end - x);
            pen = end;
        }
        out.append(path, at);
    }
    out.append("\"/></svg>");
    return true;
}
