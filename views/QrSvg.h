// A QR code as inline SVG, encoded by the QR Code generator library: the code
// a buyer scans to check a receipt with the tax service.
#pragma once

#include <string>

// Appends the code of `text` (the library's smallest mode and version for it,
// error correction at least M) with its quiet zone of four modules, each module
// `modulePixels` wide. For a text beyond what a QR code holds appends nothing
// and returns false.
bool AppendQrSvg(std::string& out, const std::string& text, int modulePixels = 4);
