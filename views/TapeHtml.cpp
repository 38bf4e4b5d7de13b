/*
 * Writes the tape as an HTML page piece by piece, passing each finished fragment to the sink
 * instead of holding the whole page. The constructor opens the page, each shift opens a section
 * that its end closes, and End closes the page, so the calls must come in that order for the tags
 * to balance. Record lays a document out through the shared layout and remembers those with
 * findings in flagged_, from which ShiftEnds builds the links of the overview. Text is escaped as
 * it enters the markup.
 */
#include "TapeHtml.h"

#include "MarkupText.h"
#include "QrSvg.h"

namespace {

// The overviews come last in the page, as they are known only once their
// shift ends, and are shown first: the page is a flex column in which they
// stand before the shifts.
const char kStyle[] = R"(
body { background: #d8d4cc; font-family: sans-serif; margin: 2em; }
main { display: flex; flex-direction: column; gap: 1em; }
h1 { font-size: 1.4em; order: -2; margin: 0; }
h2 { font-size: 1.15em; border-bottom: 1px solid #888; padding-bottom: .2em; }
.overview { order: -1; background: #f4f7ff; padding: .2em 1em 1em; }
.overview h2 { border: none; }
.overview .slip { box-shadow: none; }
.flagged a { color: #c00; margin-right: 1em; }
.documents { display: flex; flex-wrap: wrap; align-items: flex-start; gap: 1.5em 2em; }
.document { display: flex; align-items: flex-start; gap: 1em; }
.paper { background: #fffef8; box-shadow: 0 2px 5px rgba(0,0,0,.3); padding: 1em 1.2em;
         border-top: 3px dotted #d8d4cc; }
.slip { background: #fffef8; color: #111; font: 13px/1.35 "DejaVu Sans Mono", monospace;
        white-space: pre; width: 48ch; margin: 0; }
.qr { display: block; margin: .8em auto 0; }
.findings { color: #c00; font-weight: bold; margin: 0; padding: 0 0 0 1.2em; width: 18em; }
.findings li { margin: 0 0 .4em; }
.bad .paper { outline: 2px solid #c00; }
@media print {
  body { background: none; margin: 0; }
  .paper { box-shadow: none; border: 1px solid #999; }
  .document, .overview { break-inside: avoid; }
}
)";

// Line breaks go between lines and none after the last, as the style keeps white space as written.
// Escaping happens here, after layout, so entities such as &amp; do not count towards the width of
// a line.
void AppendSlip(std::string& html, const TapeLines& lines) {
    html += "<pre class=\"slip\">";
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) html += '\n';
        AppendMarkupEscaped(html, lines[i]);
    }
    html += "</pre>";
}

}  // namespace

TapeHtml::TapeHtml(TapeLanguage language, const std::string& title, TapeSink sink)
    : layout_(language), sink_(std::move(sink)) {
    // Uses the member sink_, since the parameter has already been moved from.
    sink_("<!DOCTYPE html>\n<html lang=\"" +
          std::string(language == TapeLanguage::Russian ? "ru" : "en") +
          "\"><head><meta charset=\"utf-8\"><title>" + MarkupEscaped(title) + "</title>\n<style>" +
          kStyle + "</style></head>\n<body><main>\n<h1>" + MarkupEscaped(title) + "</h1>\n");
}

void TapeHtml::ShiftBegins(const Shift& shift) {
    // Counted before use, so the first section is "shift-1"; ShiftEnds links to the same number,
    // which holds until the next shift begins.
    ++shifts_;
    layout_.ShiftBegins();
    // The list belongs to one shift; without this, its overview would link to documents of earlier
    // ones as well.
    flagged_.clear();
    sink_("<section class=\"shift\" id=\"shift-" + std::to_string(shifts_) + "\">\n<h2>" +
          MarkupEscaped(layout_.Title(shift, false)) + "</h2>\n<div class=\"documents\">\n");
}

void TapeHtml::Record(const ArchiveRecord& record, std::string_view, const Shift& shift) {
    // Left before the layout and the counter, so marking records neither print nor use up a record
    // number.
    if (record.IsMarking()) return;
    TapeSlip slip = layout_.Slip(record, shift);
    // Runs on across shifts, which keeps the "record-N" anchors of records without a document
    // number distinct over the page.
    ++records_;
    std::string anchor = record.document ? "document-" + std::to_string(*record.document)
                                         : "record-" + std::to_string(records_);
    // One buffer for every document, so that a slip and its code grow none.
    std::string& html = document_;
    html.assign("<div class=\"document").append(slip.findings.empty() ? "" : " bad");
    html.append("\" id=\"").append(anchor).append("\"><div class=\"paper\">");
    AppendSlip(html, slip.lines);
    // A text longer than a QR code holds leaves the slip without one.
    if (!slip.qr.empty()) AppendQrSvg(html, slip.qr);
    html += "</div>";
    // The operator's confirmation leads back to the document it confirms.
    if (record.confirms) {
        // Builds the same "document-N" form as the anchor above, so the two must change together.
        std::string number = std::to_string(*record.confirms);
        html += "<p class=\"confirms\"><a href=\"#document-" + number + "\">" +
                MarkupEscaped(layout_.Say(TapeWord::Document)) + " " + number + "</a></p>";
    }
    // Findings pass through VisibleText first, which marks control characters, and then through
    // escaping. The anchor is kept for the link in the shift's overview.
    if (!slip.findings.empty()) {
        html += "<ul class=\"findings\">";
        for (const std::string& finding : slip.findings)
            html += "<li>" + MarkupEscaped(VisibleText(finding)) + "</li>";
        html += "</ul>";
        flagged_.emplace_back(anchor, layout_.Name(record));
    }
    sink_(html.append("</div>\n"));
}

void TapeHtml::ShiftEnds(const Shift& shift) {
    // Closes the two elements ShiftBegins left open, then writes the overview as a sibling of the
    // section, which the style's order needs in order to move it up.
    std::string html = "</div>\n</section>\n<div class=\"overview\"><h2><a href=\"#shift-" +
                       std::to_string(shifts_) + "\">" + MarkupEscaped(layout_.Title(shift, true)) +
                       "</a></h2>";
    AppendSlip(html, layout_.Figures(shift));
    if (!flagged_.empty()) {
        html += "<p class=\"flagged\">" + MarkupEscaped(layout_.Say(TapeWord::Findings)) + ": ";
        for (const auto& [anchor, name] : flagged_)
            html += "<a href=\"#" + anchor + "\">" + MarkupEscaped(name) + "</a>";
        html += "</p>";
    }
    sink_(html + "</div>\n");
}

void TapeHtml::End() {
    // An archive that began no shift would otherwise show a bare title.
    if (shifts_ == 0)
        sink_(std::string("<p>") +
              (layout_.Language() == TapeLanguage::Russian ? "В архиве нет документов."
                                                           : "The archive holds no documents.") +
              "</p>\n");
    sink_("</main></body></html>\n");
}
