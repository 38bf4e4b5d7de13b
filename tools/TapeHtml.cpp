/*
 * Builds the page in one string as the archive is read. The constructor writes the head and opens
 * the body, ShiftBegins opens a section, Record adds a slip to it, ShiftEnds adds the summary and
 * closes the section, and End closes the page. The calls must come in that order, since each
 * leaves tags open for a later one. The slips are the lines Tape lays out, so the text and the
 * page agree.
 */
#include "TapeHtml.h"

#include "Tape.h"

namespace {

// The slip's 48ch is the tape's width in characters, and white-space: pre keeps the spaces that
// align the columns; a change of kTapeWidth has to be made here too.
const char kStyle[] = R"(
body { background: #d8d4cc; font-family: sans-serif; margin: 2em; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.15em; border-bottom: 1px solid #888; padding-bottom: .2em; }
.documents { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 1.5em 2em; }
.document { display: flex; align-items: flex-start; gap: 1em; }
.slip { background: #fffef8; color: #111; font: 13px/1.35 "DejaVu Sans Mono", monospace;
        white-space: pre; width: 48ch; padding: 1em 1.2em; margin: 0;
        box-shadow: 0 2px 5px rgba(0,0,0,.3); border-top: 3px dotted #d8d4cc; }
.summary .slip { background: #f4f7ff; }
.findings { color: #c00; font-weight: bold; margin: 0; padding: 0 0 0 1.2em; width: 18em; }
.findings li { margin: 0 0 .4em; }
.bad .slip { outline: 2px solid #c00; }
@media print {
  body { background: none; margin: 0; }
  .slip { box-shadow: none; border: 1px solid #999; }
  .document { break-inside: avoid; }
}
)";

// Archive text goes through here before it enters the page, so that a < in a name is shown and not
// read as a tag. Other bytes pass unchanged, UTF-8 included.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Slip(const std::vector<std::string>& lines) {
    std::string html = "<pre class=\"slip\">";
    // Line feeds go between the lines, not after the last, which would otherwise leave a blank
    // line in the slip.
    for (size_t i = 0; i < lines.size(); ++i) html += (i ? "\n" : "") + Escaped(lines[i]);
    return html + "</pre>";
}

}  // namespace

TapeHtml::TapeHtml(const std::string& title) {
    html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escaped(title) +
           "</title>\n<style>" + kStyle + "</style></head>\n<body>\n<h1>" + Escaped(title) +
           "</h1>\n";
}

void TapeHtml::ShiftBegins(const Shift& shift) {
    anyShift_ = true;
    html += "<section class=\"shift\">\n<h2>" + Escaped(ShiftTitle(shift, false)) +
            "</h2>\n<div class=\"documents\">\n";
}

void TapeHtml::Record(const ArchiveRecord& record, std::string_view, const Shift&) {
    TapeSlip slip = LaySlip(record);
    html += slip.findings.empty() ? "<div class=\"document\">" : "<div class=\"document bad\">";
    html += Slip(slip.lines);
    if (!slip.findings.empty()) {
        html += "<ul class=\"findings\">";
        for (const std::string& finding : slip.findings) html += "<li>" + Escaped(finding) + "</li>";
        html += "</ul>";
    }
    html += "</div>\n";
}

void TapeHtml::ShiftEnds(const Shift& shift) {
    // Closes the summary, then the documents block and the section that ShiftBegins opened.
    html += "<div class=\"document summary\">" + Slip(LaySummary(shift)) +
            "</div>\n</div>\n</section>\n";
}

void TapeHtml::End() {
    // Set by ShiftBegins, so an archive without shifts says so instead of showing an empty page.
    if (!anyShift_) html += "<p>The archive holds no documents.</p>\n";
    html += "</body></html>\n";
}
