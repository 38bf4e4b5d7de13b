/*
 * Turns a receipt's XML into a Receipt with its lines, payments and sums. ReadReceipt parses the
 * text, ReadLines hands each element to the reader for its name, and Sum adds up what they
 * gathered, so it has to come last. The readers move strings out of the XML tree, which is
 * therefore spent after one pass, and put the attributes and children they do not take into a
 * `rest`. Sums are checked for 64 bits: one that would not fit sets beyondRange instead of
 * wrapping.
 */
#include "Receipt.h"

#include <algorithm>

#include "../platform/unicode.h"
#include "Marking.h"

namespace {

// The index in kPaymentKinds is the kind itself, which Sum compares with kCash.
std::optional<size_t> PaymentKind(std::string_view name) {
    for (size_t kind = 0; kind < kPaymentKinds.size(); ++kind)
        if (kPaymentKinds[kind] == name) return kind;
    return std::nullopt;
}

// The element's name with nothing in it yet: what is not read goes there.
XmlElement RestOf(const XmlElement& element) {
    XmlElement rest;
    rest.name = element.name;
    return rest;
}

// Moves the attributes that `read` does not take to `rest`, in their order
// and in place. `read` sees each attribute once, in order, as it stands.
template <typename Read>
void KeepUnread(XmlElement& element, XmlElement& rest, Read read) {
    std::vector<XmlAttribute>& attributes = element.attributes;
    size_t kept = 0;
    for (size_t i = 0; i < attributes.size(); ++i) {
        // `read` may move the value out when it returns true; on false it must leave the attribute
        // whole, for it is kept. Callers recognise attributes by address, which works because
        // element i has not been moved when `read` sees it: kept ones only go to slots before it.
        if (read(attributes[i])) continue;
        // Spares an attribute from being moved onto itself, which could empty its strings. With A,
        // B, C and B taken, A stays, C goes to slot 1 and the last slot is erased.
        if (kept != i) attributes[kept] = std::move(attributes[i]);
        ++kept;
    }
    attributes.erase(attributes.begin() + static_cast<std::ptrdiff_t>(kept), attributes.end());
    rest.attributes = std::move(attributes);
}

// A whole number as a code ("1", "1.0"); empty for "1.5" or no number.
std::optional<int64_t> SmallInteger(std::string_view text) {
    // "1.5" gives 1500000, which leaves 500000 over and so is no code.
    std::optional<int64_t> millionths = ParseScaled(text, kQuantityScale);
    if (!millionths || *millionths % 1000000 != 0) return std::nullopt;
    return *millionths / 1000000;
}

// A code in a GoodCodeData element of its own.
const std::string* GoodCodeData(const XmlElement& position) {
    for (const XmlElement& child : position.children)
        if (child.name == "GoodCodeData")
            if (const std::string* code = child.Attribute("MarkingCode")) return code;
    return nullptr;
}

// Leaves the element emptied: its figures go to the position's fields, everything else to
// position.rest.
Position ReadPosition(XmlElement& element) {
    Position position;
    position.rest = RestOf(element);
    // The revisions' names for the same figures, the one after discounts first.
    const std::string* price = element.Attribute("PriceWithDiscount");
    if (!price) price = element.Attribute("Price");
    const std::string* amount = element.Attribute("AmountWithDiscount");
    if (!amount) amount = element.Attribute("SumWithDiscount");
    if (!amount) amount = element.Attribute("Amount");
    const std::string* rate = element.Attribute("VATRate");
    if (!rate) rate = element.Attribute("Tax");
    const std::string* vat = element.Attribute("VATAmount");
    if (!vat) vat = element.Attribute("TaxSum");
    const std::string* method = element.Attribute("PaymentMethod");
    if (!method) method = element.Attribute("SignMethodCalculation");
    // Read, and shown where it stands as well.
    const std::string* marking = element.Attribute("MarkingCode");
    if (!marking) marking = element.Attribute("GoodCodeData");
    if (!marking) marking = GoodCodeData(element);
    // A copy, because the attribute or child it comes from goes on to position.rest.
    if (marking) position.markingCode = *marking;
    // Comparing addresses takes just the attribute chosen above. When both PriceWithDiscount and
    // Price are written, the first becomes the price and Price stays in rest. A payment method
    // that is no whole number is left there too.
    KeepUnread(element, position.rest, [&](XmlAttribute& attribute) {
        std::string& value = attribute.value;
        if (attribute.name == "Name") position.name = std::move(value);
        else if (attribute.name == "Quantity") position.quantity = ReadFigure(value, kQuantityScale);
        else if (&value == price) position.price = ReadFigure(value, kMoneyScale);
        else if (&value == amount) position.amount = ReadFigure(value, kMoneyScale);
        else if (&value == rate) position.vatRate = std::move(value);
        else if (&value == vat) position.vatAmount = ReadFigure(value, kMoneyScale);
        else if (&value == method && SmallInteger(value)) position.paymentMethod = SmallInteger(value);
        else return false;
        return true;
    });
    position.rest.children = std::move(element.children);
    return position;
}

// Refuses the control characters below 0x20, tabs and line breaks among them, and those from 0x7F
// to 0x9F.
bool IsPrintable(std::u16string_view text) {
    return std::none_of(text.begin(), text.end(),
                        [](char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); });
}

}  // namespace

// Returns the decoded UTF-8 bytes, and nothing when the value is no Base64, no valid UTF-8 or
// holds a control character.
std::optional<std::string> PrintableBase64(std::string_view value) {
    std::optional<std::string> bytes = DecodeBase64(value);
    if (!bytes) return std::nullopt;
    std::optional<std::u16string> text = Utf8ToUtf16Strict(*bytes);
    if (!text || !IsPrintable(*text)) return std::nullopt;
    return bytes;
}

namespace {

ReceiptLine ReadBarcode(XmlElement& element) {
    ReceiptLine line{ReceiptLine::Kind::Barcode, {}, "", RestOf(element)};
    const std::string* type = element.Attribute("BarcodeType");
    if (!type) type = element.Attribute("Type");
    const std::string* value = element.Attribute("Barcode");
    if (!value) value = element.Attribute("Value");
    // Looked up only when there is no plain value; beside one, ValueBase64 stays unread and goes
    // to line.rest.
    const std::string* base64 = value ? nullptr : element.Attribute("ValueBase64");
    std::string shown = value ? *value : "";
    // Bytes that cannot be printed are shown as the Base64 that was written.
    if (base64) shown = PrintableBase64(*base64).value_or(*base64);
    // Must be put together before KeepUnread, which shifts the attributes that these pointers lead
    // to. Type "QR" with value "abc" gives "QR abc".
    line.text = (type ? *type + " " : "") + shown;
    KeepUnread(element, line.rest, [&](const XmlAttribute& attribute) {
        return &attribute.value == type || &attribute.value == value || &attribute.value == base64;
    });
    line.rest.children = std::move(element.children);
    return line;
}

ReceiptLine ReadText(XmlElement& element) {
    ReceiptLine line{ReceiptLine::Kind::Text, {}, "", RestOf(element)};
    const std::string* text = element.Attribute("Text");
    if (text) line.text = *text;
    // Without a Text attribute the pointer is null and matches nothing, so the line stays empty
    // and every attribute is kept.
    KeepUnread(element, line.rest, [&](const XmlAttribute& attribute) { return &attribute.value == text; });
    line.rest.children = std::move(element.children);
    return line;
}

// An element with neither attributes nor children left over is dropped, so receipt.rest lists only
// those with something unread.
void Keep(XmlElement rest, Receipt& receipt) {
    if (!rest.attributes.empty() || !rest.children.empty()) receipt.rest.push_back(std::move(rest));
}

void ReadParameters(XmlElement& element, Receipt& receipt) {
    XmlElement rest = RestOf(element);
    const std::string* type = element.Attribute("OperationType");
    if (!type) type = element.Attribute("PaymentType");
    const std::string* cashier = element.Attribute("CashierName");
    KeepUnread(element, rest, [&](XmlAttribute& attribute) {
        if (&attribute.value == type) {
            // Set even when the number turns out unknown: `operation` then keeps its earlier
            // value, while operationText holds what was written.
            receipt.hasOperation = true;
            // Has to be read before the value is moved into operationText below.
            std::optional<int64_t> number = SmallInteger(attribute.value);
            if (number && *number >= 1 && *number < kOperationCount)
                receipt.operation = static_cast<Operation>(*number);
            receipt.operationText = std::move(attribute.value);
        } else if (&attribute.value == cashier) {
            receipt.cashier = std::move(attribute.value);
        } else {
            return false;
        }
        return true;
    });
    // Looks through the children before they are moved away. It only ever adds to the flag, so a
    // correction recognised by the package's name remains one.
    for (const XmlElement& child : element.children)
        receipt.correction |= child.name == "CorrectionData";
    rest.children = std::move(element.children);
    Keep(std::move(rest), receipt);
}

void ReadPayments(XmlElement& element, Receipt& receipt) {
    XmlElement rest = RestOf(element);
    // Attributes named in kPaymentKinds become payments, even if their figure cannot be read; the
    // others stay in rest. Several Payments elements add to the same list.
    KeepUnread(element, rest, [&](const XmlAttribute& attribute) {
        std::optional<size_t> kind = PaymentKind(attribute.name);
        if (kind) receipt.payments.push_back({*kind, ReadFigure(attribute.value, kMoneyScale)});
        return kind.has_value();
    });
    rest.children = std::move(element.children);
    Keep(std::move(rest), receipt);
}

// Positions, text lines and barcodes, in or outside a Positions element.
void ReadLines(XmlElement& parent, Receipt& receipt) {
    // Room for the first element's lines at once: a line is large to move.
    if (receipt.lines.empty()) receipt.lines.reserve(parent.children.size());
    for (XmlElement& element : parent.children) {
        if (element.name == "FiscalString") {
            // Filled in place to spare a move. The reference holds because ReadPosition does not
            // touch receipt.lines.
            ReceiptLine& line = receipt.lines.emplace_back();
            line.kind = ReceiptLine::Kind::Position;
            line.position = ReadPosition(element);
        } else if (element.name == "TextString") {
            receipt.lines.push_back(ReadText(element));
        } else if (element.name == "Barcode") {
            receipt.lines.push_back(ReadBarcode(element));
        } else if (element.name == "Parameters") {
            ReadParameters(element, receipt);
        } else if (element.name == "Payments") {
            ReadPayments(element, receipt);
        } else if (element.name == "Positions") {
            // Only the wrapper's own attributes are kept here; its children are read by the call
            // below.
            if (!element.attributes.empty()) {
                XmlElement rest = RestOf(element);
                rest.attributes = std::move(element.attributes);
                Keep(std::move(rest), receipt);
            }
            // The same list is filled, so lines inside and outside Positions stay in document
            // order. Parameters and Payments are recognised at this level as well.
            ReadLines(element, receipt);
        } else {
            // An unknown element is kept whole as a line, at its place among the others.
            receipt.lines.push_back({ReceiptLine::Kind::Other, {}, "", std::move(element)});
        }
    }
}

// Adds to a sum; a sum past 64 bits marks the receipt.
void Add(int64_t& sum, int64_t amount, Receipt& receipt) {
    // On overflow the sum stays at its last good value, so with beyondRange set it is not the full
    // total.
    std::optional<int64_t> result = CheckedAdd(sum, amount);
    if (result) sum = *result;
    else receipt.beyondRange = true;
}

void AddVat(const Position& position, Receipt& receipt) {
    // Sum counts such a position as 0, so its VAT is left out too, even when one is written.
    if (!Counted(position.amount)) return;
    std::optional<int64_t> vat = PositionVat(position);
    if (!vat || position.vatRate.empty()) return;
    // Rates are compared as written: "20" and "20/120" get separate totals, in the order they
    // first appear.
    for (VatTotal& total : receipt.vat) {
        if (total.rate == position.vatRate) {
            Add(total.amount, *vat, receipt);
            return;
        }
    }
    receipt.vat.push_back({position.vatRate, *vat});
}

void Sum(Receipt& receipt) {
    for (const ReceiptLine& line : receipt.lines) {
        if (line.kind != ReceiptLine::Kind::Position) continue;
        const Position& position = line.position;
        receipt.hasPositions = true;
        for (const Figure* figure : {&position.quantity, &position.price, &position.amount,
                                     &position.vatAmount})
            receipt.beyondRange |= figure->beyondRange;
        // A missing or negative amount adds nothing.
        Add(receipt.total, Counted(position.amount).value_or(0), receipt);
        AddVat(position, receipt);
    }
    for (const Payment& payment : receipt.payments) {
        int64_t amount = Counted(payment.amount).value_or(0);
        receipt.beyondRange |= payment.amount.beyondRange;
        Add(receipt.paid, amount, receipt);
        // The choice yields a reference to one of the two fields, so Add changes the receipt
        // itself.
        Add(payment.kind == kCash ? receipt.cash : receipt.nonCash, amount, receipt);
    }
    // With no positions to add up, the payments stand for the total, and no change can arise
    // below.
    if (!receipt.hasPositions) receipt.total = receipt.paid;
    // Change only out of cash, and never more than the cash given.
    std::optional<int64_t> over = CheckedSubtract(receipt.paid, receipt.total);
    // With 50 in cash, 800 by other means and a total of 700, 150 is over, but only the 50 can
    // come back. A difference past 64 bits marks the receipt and leaves the change alone.
    if (!over) receipt.beyondRange = true;
    else if (*over > 0 && receipt.cash > 0) receipt.change = std::min(receipt.cash, *over);
}

}  // namespace

std::string OperationName(Operation operation) {
    switch (operation) {
        case Operation::Sale: return "sale";
        case Operation::SaleReturn: return "sale return";
        case Operation::Purchase: return "purchase";
        case Operation::PurchaseReturn: return "purchase return";
        case Operation::Unknown: break;
    }
    return "operation ?";
}

// 1 when the operation brings money into the drawer, -1 when it takes money out, 0 when that is
// unknown.
int Direction(Operation operation) {
    switch (operation) {
        case Operation::Sale:
        case Operation::PurchaseReturn: return 1;
        case Operation::SaleReturn:
        case Operation::Purchase: return -1;
        case Operation::Unknown: break;
    }
    return 0;
}

// The cash that stays after change, signed by direction: 1000 given and 250 returned make 750 for
// a sale, -750 for a purchase. Sum sets change only above zero and at most to the cash, so
// negating it cannot overflow.
int64_t DrawerChange(const Receipt& receipt) {
    int64_t cash = SaturatingAdd(receipt.cash, -receipt.change);
    int direction = Direction(receipt.operation);
    return direction > 0 ? cash : direction < 0 ? SaturatingNegate(cash) : 0;
}

std::optional<VatRate> ReadVatRate(std::string_view rate) {
    // The flag marks rates written as a fraction. The names must be in lower case, since only the
    // input is lowered before comparing.
    static constexpr struct {
        std::string_view written;
        VatRate rate;
    } kRates[] = {{"none", {0, false}},   {"0", {0, false}},      {"5", {5, false}},
                  {"7", {7, false}},      {"10", {10, false}},    {"18", {18, false}},
                  {"20", {20, false}},    {"22", {22, false}},    {"5/105", {5, true}},
                  {"7/107", {7, true}},   {"10/110", {10, true}}, {"18/118", {18, true}},
                  {"20/120", {20, true}}, {"22/122", {22, true}}};
    while (!rate.empty() && rate.front() == ' ') rate.remove_prefix(1);
    while (!rate.empty() && rate.back() == ' ') rate.remove_suffix(1);
    // Whole names only: "NONE" and " 20 " are found, "20%" is not.
    for (const auto& known : kRates) {
        if (known.written.size() != rate.size()) continue;
        bool same = true;
        for (size_t i = 0; i < rate.size() && same; ++i) {
            char c = rate[i];
            same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c) == known.written[i];
        }
        if (same) return known.rate;
    }
    return std::nullopt;
}

// The tax contained in an amount that includes it: 12000 at 20 gives 12000 * 20 / 120 = 2000. The
// fraction flag plays no part, so "20" and "20/120" give the same. An unknown rate gives nothing,
// unlike "none", whose percent is 0.
std::optional<int64_t> VatFromRate(std::string_view rate, int64_t amount) {
    std::optional<VatRate> known = ReadVatRate(rate);
    if (!known) return std::nullopt;
    return MultiplyDivide(amount, known->percent, 100 + known->percent);
}

// A negative figure is treated like a missing one; zero counts.
std::optional<int64_t> Counted(const Figure& money) {
    return money.value && *money.value < 0 ? std::nullopt : money.value;
}

// A written VAT wins over a computed one, and a negative one is passed over as if missing. The
// amount's sign is not looked at here: AddVat turns negative amounts away before it calls.
std::optional<int64_t> PositionVat(const Position& position) {
    std::optional<int64_t> given = Counted(position.vatAmount);
    if (given || !position.amount.value) return given;
    return VatFromRate(position.vatRate, *position.amount.value);
}

Receipt ReadReceipt(std::string_view xml) {
    Receipt receipt;
    // Tested before parsing, so an oversized text costs no parse; beyondBound is then the only
    // field set.
    if (xml.size() > kLargestPackage) {
        receipt.beyondBound = true;
        return receipt;
    }
    XmlDocument document = ParseXml(xml);
    receipt.beyondBound = document.beyondBound;
    receipt.wellFormed = document.wellFormed;
    receipt.xmlError = std::move(document.error);
    // Malformed XML ends here with its error, and with no lines or sums.
    if (!document.wellFormed) return receipt;
    receipt.package = document.root.name;
    receipt.correction = receipt.package == "CheckCorrectionPackage";
    // Only the root's attributes are kept this way; its children are for ReadLines, which needs
    // them in place.
    XmlElement rest = RestOf(document.root);
    rest.attributes = std::move(document.root.attributes);
    Keep(std::move(rest), receipt);
    ReadLines(document.root, receipt);
    Sum(receipt);
    return receipt;
}
