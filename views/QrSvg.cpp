#include "QrSvg.h"

#include <qrcodegen.hpp>

namespace {

constexpr int kQuietZone = 4;

}  // namespace

std::string QrSvg(const std::string& text, int modulePixels) {
    using qrcodegen::QrCode;
    QrCode code = QrCode::encodeText(text.c_str(), QrCode::Ecc::MEDIUM);
    int size = code.getSize();
    std::string side = std::to_string(size + 2 * kQuietZone);
    std::string pixels = std::to_string((size + 2 * kQuietZone) * modulePixels);
    std::string svg = "<svg class=\"qr\" width=\"" + pixels +
                      "\" height=\"" + pixels + "\" viewBox=\"0 0 " + side + " " + side +
                      "\" shape-rendering=\"crispEdges\"><rect width=\"100%\" height=\"100%\" "
                      "fill=\"#fff\"/><path fill=\"#000\" d=\"";
    // A run of dark modules in a row is one rectangle: a third of the path a
    // square per module would take.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size;) {
            if (!code.getModule(x, y)) {
                ++x;
                continue;
            }
            int run = x;
            while (run < size && code.getModule(run, y)) ++run;
            svg += "M" + std::to_string(x + kQuietZone) + " " + std::to_string(y + kQuietZone) + "h" +
                   std::to_string(run - x) + "v1h-" + std::to_string(run - x) + "z";
            x = run;
        }
    }
    return svg + "\"/></svg>";
}
