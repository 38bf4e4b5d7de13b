/*
 * Turns a passed document into UTF-8 and throws RuleRefused when it cannot be parsed, or when an
 * already parsed receipt is malformed or has no positions.
 */
#include "DocumentChecks.h"

#include "../bridge/v8napi.h"
#include "../platform/unicode.h"
#include "../receipts/Receipt.h"
#include "../receipts/Xml.h"
#include "FixedTexts.h"
#include "LibraryText.h"
#include "Rules.h"

namespace {

[[noreturn]] void RefuseAsUnreadable(std::string_view name, const std::string& why) {
    throw RuleRefused(error_code::kUnreadableDocument,
                      std::u16string(refusal_text::kUnreadableDocument) + Utf8ToUtf16(name) +
                          u": " + Utf8ToUtf16(why));
}

}  // namespace

std::string DocumentText(const V8Variant& document) {
    if (V8TypeOf(document) == VTYPE_PSTR) return FromLibraryDocument(V8ReadAString(document));
    if (V8TypeOf(document) == VTYPE_PWSTR && document.pwstrVal)
        return Utf16ToUtf8(std::u16string_view(document.pwstrVal, document.wstrLen));
    // Any other variant type, or a null wide string, gives empty text, which RefuseUnreadable
    // takes as no document given.
    return {};
}

void RefuseUnreadable(const V8Variant& document, std::string_view name) {
    std::string text = DocumentText(document);
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    XmlDocument xml = ParseXml(text);
    if (!xml.wellFormed) RefuseAsUnreadable(name, xml.error);
}

void RefuseUnprintable(const Receipt& receipt) {
    // Checked before the positions, so that malformed XML is refused with the parser's error and
    // not as a receipt without positions.
    if (!receipt.wellFormed) RefuseAsUnreadable("CheckPackage", receipt.xmlError);
    if (!receipt.hasPositions)
        throw RuleRefused(error_code::kUnreadableDocument, std::u16string(refusal_text::kNoPositions));
}
