#include "QrSvg.h"

#include <charconv>

#include <qrcodegen.hpp>

namespace {

constexpr int kQuietZone = 4;
// Every mask reads alike; trying all eight for the fewest look-alike patterns
// took most of a page's time, one code per receipt.
constexpr int kMask = 2;

void AppendNumber(std::string& text, int number) {
    char digits[12];
    text.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
}

}  // namespace

std::string QrSvg(const std::string& text, int modulePixels) {
    using qrcodegen::QrCode;
    QrCode code = QrCode::encodeSegments(qrcodegen::QrSegment::makeSegments(text.c_str()),
                                         QrCode::Ecc::MEDIUM, 1, 40, kMask);
    int size = code.getSize();
    std::string side = std::to_string(size + 2 * kQuietZone);
    std::string pixels = std::to_string((size + 2 * kQuietZone) * modulePixels);
    std::string svg = "<svg class=\"qr\" width=\"" + pixels +
                      "\" height=\"" + pixels + "\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" "
                      "fill=\"#fff\"/><path stroke=\"#000\" d=\"";
    svg.reserve(svg.size() + static_cast<size_t>(size * size) * 2);
    // A run of dark modules in a row is one stroke a module thick along the
    // row's middle, a move and a length from the run before it.
    for (int y = 0; y < size; ++y) {
        int pen = -1;  // where the row's last run ended; -1 before its first
        for (int x = 0; x < size;) {
            if (!code.getModule(x, y)) {
                ++x;
                continue;
            }
            int run = x;
            while (run < size && code.getModule(run, y)) ++run;
            if (pen < 0) {
                svg += 'M';
                AppendNumber(svg, x + kQuietZone);
                svg += ' ';
                AppendNumber(svg, y + kQuietZone);
                svg += ".5h";
            } else {
                svg += 'm';
                AppendNumber(svg, x - pen);
                svg += " 0h";
            }
            AppendNumber(svg, run - x);
            pen = x = run;
        }
    }
    return svg.append("\"/></svg>");
}
