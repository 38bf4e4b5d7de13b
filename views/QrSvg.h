// A QR code as inline SVG, encoded by the QR Code generator library: the code
// a buyer scans to check a receipt with the tax service.
#pragma once

#include <string>

// The code of `text` (byte mode, error correction M) with its quiet zone of
// four modules, each module `modulePixels` wide. Throws std::length_error for a
// text beyond what a QR code holds.
std::string QrSvg(const std::string& text, int modulePixels = 4);
