/*
 * Turns archive records into slips of text lines and sends them to a sink as a text tape. For a
 * receipt, Take first gathers pointers to the attributes that have a wording of their own,
 * SlipWriter prints those in their places, and RestLines prints what was not taken; Particulars is
 * the state they share. TapeLayout keeps the shift's counts and the last register identity read,
 * so Slip must be called once per record, in archive order, with ShiftBegins before a shift's
 * records. TapeText joins a slip's lines, marks its findings and adds the figures of a shift that
 * ended unclosed.
 */
#include "Tape.h"

#include <algorithm>

#include "Decimal.h"
#include "DisplayWidth.h"
#include "ExchangeLines.h"
#include "TapeDetails.h"

namespace {

using W = TapeWord;

// Room for a slip's lines at once: few take more.
constexpr size_t kUsualSlipLines = 32;

// A figure that was read is formatted as money; one present but unreadable is shown in quotes, as
// written, and an absent one as "?". A bad amount thus stays visible and is not mistaken for zero.
std::string Money(const Figure& figure) {
    if (figure.value) return FormatMoney(*figure.value);
    return figure.present ? "\"" + figure.text + "\"" : "?";
}

std::string Upper(std::string text) {
    // Touches ASCII letters alone: the bytes of a multi-byte UTF-8 character lie outside a to z,
    // so Cyrillic text passes through unharmed.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// Reads a whole-number code, with no decimal places. A null pointer, meaning an attribute that was
// not found, gives no code, so callers can pass a Particulars field unchecked.
std::optional<int64_t> Code(const std::string* text) {
    if (!text) return std::nullopt;
    return ParseScaled(*text, 0);
}

// The receipt's particulars that the tape names in its own words, wherever
// the document's revision put them; the attributes taken are not shown again
// among the rest.
struct Particulars {
    // Pointers into the attributes' own strings, null when not found. The XML elements must
    // outlive this object and stay unmoved while it is in use.
    const std::string *taxVariant = nullptr, *email = nullptr, *phone = nullptr, *buyer = nullptr,
                      *buyerInn = nullptr, *address = nullptr, *place = nullptr,
                      *cashierInn = nullptr, *correctionType = nullptr, *basisName = nullptr,
                      *basisDate = nullptr, *basisNumber = nullptr, *subject = nullptr,
                      *discount = nullptr, *unit = nullptr, *numerator = nullptr,
                      *denominator = nullptr;
    // Attributes are known by address, not by name: two attributes with the same name in different
    // elements are told apart, and a copy of an element would not match.
    std::vector<const XmlAttribute*> taken;

    bool Taken(const XmlAttribute& attribute) const {
        return std::find(taken.begin(), taken.end(), &attribute) != taken.end();
    }
    // Back among the rest, as written: a value the tape has no words for.
    void Untake(const std::string* Particulars::*field) {
        // The field points at the value inside its attribute, so comparing addresses finds the
        // very attribute it came from. A null field matches nothing, so calling this for a
        // particular that was not found is harmless. The field must be cleared after the search,
        // not before.
        std::erase_if(taken, [&](const XmlAttribute* attribute) { return &attribute->value == this->*field; });
        this->*field = nullptr;
    }
};

// An attribute name, under the element that must hold it (any when empty).
struct Known {
    std::string_view element, attribute;
    // Which field of Particulars receives the value; a pointer to member lets one loop fill them
    // all from the table.
    const std::string* Particulars::*field;
};
// Several rows may lead to one field, as names differ between revisions. RestLines skips what was
// taken, so a row added here also needs code that prints its field or puts it back with Untake.
constexpr Known kKnown[] = {
    {"", "TaxVariant", &Particulars::taxVariant},
    {"", "TaxationSystem", &Particulars::taxVariant},
    {"", "CustomerEmail", &Particulars::email},
    {"", "CustomerPhone", &Particulars::phone},
    {"", "CustomerInfo", &Particulars::buyer},
    {"", "CustomerINN", &Particulars::buyerInn},
    {"CustomerDetail", "Info", &Particulars::buyer},
    {"CustomerDetail", "INN", &Particulars::buyerInn},
    {"", "SaleAddress", &Particulars::address},
    {"", "AddressSettle", &Particulars::address},
    {"", "SaleLocation", &Particulars::place},
    {"", "PlaceSettle", &Particulars::place},
    {"", "CashierVATIN", &Particulars::cashierInn},
    {"", "CashierINN", &Particulars::cashierInn},
    {"", "CorrectionType", &Particulars::correctionType},
    {"CorrectionData", "Type", &Particulars::correctionType},
    {"", "CorrectionBaseName", &Particulars::basisName},
    {"CorrectionData", "Description", &Particulars::basisName},
    {"", "CorrectionBaseDate", &Particulars::basisDate},
    {"CorrectionData", "Date", &Particulars::basisDate},
    {"", "CorrectionBaseNumber", &Particulars::basisNumber},
    {"CorrectionData", "Number", &Particulars::basisNumber},
    {"", "CalculationSubject", &Particulars::subject},
    {"", "SignCalculationObject", &Particulars::subject},
    {"", "DiscountAmount", &Particulars::discount},
    {"", "DiscountSum", &Particulars::discount},
    {"", "MeasureOfQuantity", &Particulars::unit},
    {"FractionalQuantity", "Numerator", &Particulars::numerator},
    {"FractionalQuantity", "Denominator", &Particulars::denominator},
};

// Walks the element first and then its children, depth first, and can be called repeatedly on the
// same Particulars to gather from several elements. The first non-empty value for a field wins.
void Take(const XmlElement& element, Particulars& found) {
    for (const XmlAttribute& attribute : element.attributes) {
        for (const Known& known : kKnown) {
            if (known.attribute != attribute.name) continue;
            if (!known.element.empty() && known.element != element.name) continue;
            // A second value for a filled field is not taken, so RestLines still shows it. With
            // CustomerINN="1" on a parent and INN="2" on its CustomerDetail child, the buyer's
            // line shows 1 and the 2 stays among the rest.
            if (found.*known.field) continue;
            // An empty detail is not printed, neither in words nor as written.
            if (!attribute.value.empty()) found.*known.field = &attribute.value;
            // An empty attribute is marked as taken while its field stays null, so a later
            // attribute with a value can still fill that field.
            found.taken.push_back(&attribute);
        }
    }
    for (const XmlElement& child : element.children) Take(child, found);
}

// What is left of an element once the tape took its particulars: the details
// it knows under their labels, the other attributes with the element's name on
// a line (the name left out for `bare` elements read in part), its children
// below it, further in. Nothing for an element left empty.
void RestLines(const XmlElement& element, const Particulars& found, TapeLanguage language,
               size_t indent, bool bare, TapeLines& lines) {
    // Plain attributes gather in one string and labelled ones in their own list, because the
    // element's name line must come out before the labelled lines, whatever order the attributes
    // were written in.
    std::string left;
    TapeLines labelled;
    for (const XmlAttribute& attribute : element.attributes) {
        if (found.Taken(attribute)) continue;
        if (std::optional<DetailLine> detail = LabelledDetail(element.name, attribute, language)) {
            if (!detail->value.empty()) Columns(detail->label, detail->value, labelled, indent);
            continue;
        }
        // Attributes A="1" and B="" give "A=1 B": an empty one is shown by its name alone.
        left += (left.empty() ? "" : " ") + attribute.name +
                (attribute.value.empty() ? "" : "=" + attribute.value);
    }
    // An element of its own is named when something of it is left, or when it
    // is empty: nothing of the document goes unshown.
    bool empty = element.attributes.empty() && element.children.empty();
    // An element whose attributes were all taken or labelled gets no name line; its labelled
    // details and its children speak for it.
    if (!bare && (!left.empty() || empty)) Wrap(element.name + (left.empty() ? "" : " " + left), lines, indent);
    else if (!left.empty()) Wrap(left, lines, indent);
    for (std::string& line : labelled) lines.push_back(std::move(line));
    // Children are never bare, even under a bare element, so their names are shown. Below a bare
    // element they keep its indent, since there is no name line to sit under.
    for (const XmlElement& child : element.children)
        RestLines(child, found, language, indent + (bare ? 0 : 2), false, lines);
}

bool WithoutVat(std::string_view rate) { return rate == "none"; }

// t=YYYYMMDDTHHMM of the receipt's time; empty when it is no such time.
std::string QrTime(const std::string& time) {
    // The shape is checked first: "2024-01-02T15:04:05" has its T at index 10, and its first 16
    // characters reach the minutes. Seconds and anything after them are ignored.
    if (time.size() < 16 || time[10] != 'T') return "";
    std::string digits;
    for (char c : time.substr(0, 16))
        if (c >= '0' && c <= '9') digits += c;
    // Twelve digits are a full date, hour and minute: "202401021504" becomes "20240102T1504".
    // Fewer mean that some position held something other than a digit.
    if (digits.size() != 12) return "";
    return digits.substr(0, 8) + "T" + digits.substr(8);
}

std::string Number(const std::optional<int64_t>& number) {
    return number ? std::to_string(*number) : "?";
}

TapeWord MarkingSignWord(MarkingSign sign) {
    switch (sign) {
        case MarkingSign::Valid: return W::MarkedValid;
        case MarkingSign::NotValid: return W::MarkedNotValid;
        case MarkingSign::NotChecked: break;
    }
    // Reached by NotChecked and by a value outside the cases. With no default label, a compiler
    // can warn when a new sign is added without a word.
    return W::MarkedNotChecked;
}

}  // namespace

// The heading of a record's slip; none for a kind not known here.
std::optional<TapeWord> KindWord(const ArchiveRecord& record) {
    // Slip dereferences KindWord's result without a check for the kinds it tests by name, so those
    // must keep their rows here.
    static constexpr std::pair<std::string_view, TapeWord> kKinds[] = {
        {"receipt", W::Receipt},           {"correction", W::CorrectionReceipt},
        {"shift-open", W::ShiftOpened},    {"shift-close", W::ShiftClosed},
        {"x-report", W::XReport},          {"settlements", W::SettlementsReport},
        {"refused", W::Refused},           {"text", W::TextDocument},
        {"fn-operation", W::StorageOperation}, {"check-copy", W::CheckCopy},
        {"application", W::Application},
    };
    // Cash has no row in the table because its heading depends on the sign: below zero is paid
    // out; zero, or an amount that could not be read, counts as paid in.
    if (record.kind == "cash")
        return record.amount.value && *record.amount.value < 0 ? W::CashOut : W::CashIn;
    // Asked before the table, so a correction gets its own heading whatever its kind says.
    if (record.IsCorrection()) return W::CorrectionReceipt;
    for (const auto& [kind, word] : kKinds)
        if (kind == record.kind) return word;
    return std::nullopt;
}

// A numbered document is named by its number alone. Without one, the time tells records of the
// same kind apart, and a kind with no heading shows its own name in capitals.
std::string TapeLayout::Name(const ArchiveRecord& record) const {
    if (record.document) return std::string(Say(W::Document)) + " " + std::to_string(*record.document);
    std::optional<TapeWord> word = KindWord(record);
    return (word ? std::string(Say(*word)) : Upper(record.kind)) + " " + SlipTime(record.time, language_);
}

// Only the counts start again. The identity last read is kept, since a later shift's records
// without one still rely on it.
void TapeLayout::ShiftBegins() {
    receipts_ = 0;
    documents_ = 0;
}

namespace {

// Lays one slip: the layout's words and register data at hand.
class SlipWriter {
public:
    // Keeps references to the layout, the data and the slip's lines, so all three must outlive the
    // writer. Slip also appends to the same lines directly, so the order of the calls is the order
    // on paper.
    SlipWriter(const TapeLayout& layout, const RegisterData& data, TapeSlip& slip)
        : layout_(layout), data_(data), lines_(slip.lines) {}

    std::string_view Say(W word) const { return layout_.Say(word); }
    TapeLanguage Language() const { return layout_.Language(); }

    void Head(const Particulars* found = nullptr) {
        if (!data_.organisation.empty()) Centered(data_.organisation, lines_);
        if (!data_.inn.empty()) Columns(Say(W::Inn), data_.inn, lines_);
        // The receipt's own address and place go before the register's. Each is chosen separately,
        // so a receipt that names just its place still shows the register's address.
        const std::string* address = found && found->address ? found->address : &data_.address;
        const std::string* place = found && found->place ? found->place : &data_.place;
        if (!address->empty()) Columns(Say(W::Address), *address, lines_);
        // The place is left out when it merely repeats the address.
        if (!place->empty() && *place != *address) Columns(Say(W::Place), *place, lines_);
    }

    void Title(W word) { Centered(Say(word), lines_); }

    void Cashier(const std::string& cashier, const std::string* inn = nullptr) {
        if (!cashier.empty()) Columns(Say(W::Cashier), cashier, lines_);
        if (inn) Columns(Say(W::CashierInn), *inn, lines_);
    }

    // Time, shift and numbers: what every document of the register ends with.
    void Foot(const ArchiveRecord& record, std::optional<int64_t> receiptInShift) {
        Wrap(SlipTime(record.time, Language()), lines_);
        std::string shift = std::string(Say(W::Shift)) + " " + Number(record.shift);
        // The left half is the shift, "?" when unknown; the right half stays empty for documents
        // that are not receipts.
        Columns(shift, receiptInShift ? std::string(Say(W::ReceiptInShift)) + " " +
                                            std::to_string(*receiptInShift)
                                      : "",
                lines_);
        if (record.document)
            Columns(std::string(Say(W::Document)) + " " + std::to_string(*record.document),
                    record.fiscalSign.empty() ? ""
                                              : std::string(Say(W::FiscalSign)) + " " + record.fiscalSign,
                    lines_);
    }

    // The register's numbers, and under a receipt the tax service's site.
    void RegisterFoot(bool site = true) {
        if (!data_.storageNumber.empty())
            Wrap(std::string(Say(W::StorageNumber)) + " " + data_.storageNumber, lines_);
        std::string registration = data_.registrationNumber.empty()
                                       ? ""
                                       : std::string(Say(W::RegistrationNumber)) + " " +
                                             data_.registrationNumber;
        std::string serial = data_.serialNumber.empty()
                                 ? ""
                                 : std::string(Say(W::SerialNumber)) + " " + data_.serialNumber;
        // The two numbers share a line; either may be missing without losing the other, and the
        // line is dropped when both are.
        if (!registration.empty() || !serial.empty()) Columns(registration, serial, lines_);
        if (site && !data_.site.empty()) Columns(Say(W::TaxServiceSite), data_.site, lines_);
    }

    void Position(const ::Position& position) {
        std::string name = !position.name.empty() ? position.name : std::string(Say(W::NoName));
        if (!position.markingCode.empty())
            name = std::string(Say(MarkingSignWord(SignOf(position.markingCheck)))) + " " + name;
        Wrap(name, lines_);
        // Each position has its own Particulars: with the receipt's shared one, the first
        // position's unit or discount would fill the field for those after it. Every Untake must
        // come before the RestLines call below, or the value put back would not be printed.
        Particulars own;
        Take(position.rest, own);
        std::string quantity = position.quantity.text.empty() ? "?" : position.quantity.text;
        // A fraction needs both parts, so 1 and 3 print as "1/3" in place of the quantity's text;
        // a lone part goes back among the rest. This changes the printed text alone: the product
        // below uses the quantity's value.
        if (own.numerator && own.denominator) quantity = *own.numerator + "/" + *own.denominator;
        else own.Untake(&Particulars::numerator), own.Untake(&Particulars::denominator);
        std::optional<std::string_view> unit;
        // No result means an unknown code, which goes back among the rest as written. An empty
        // word means a known unit with nothing to print, so it stays taken.
        if (std::optional<int64_t> code = Code(own.unit)) unit = UnitWord(*code, Language());
        if (!unit) own.Untake(&Particulars::unit);
        else if (!unit->empty()) quantity += " " + std::string(*unit);
        // A discount that is no amount stays among the rest, as written.
        int64_t discount = 0;
        std::optional<int64_t> read = own.discount ? ParseScaled(*own.discount, kMoneyScale) : std::nullopt;
        if (read) discount = *read;
        else own.Untake(&Particulars::discount);
        // A price before the discount: the register prints what it comes to,
        // the discount, then the position's amount.
        std::optional<int64_t> product;
        if (discount && position.quantity.value && position.price.value) {
            // The quantity's value is in millionths, so dividing by 1000000 brings the product
            // back to the price's units. A quantity of 2000000 at a price of 10000 gives 20000.
            product = MultiplyDivide(*position.quantity.value, *position.price.value, 1000000);
            // The product is shown only when the sum works out: 20000 less a discount of 1500 must
            // equal an amount of 18500. When the product already equals the amount, or a figure is
            // missing or does not agree, it is dropped and the first line shows the amount itself.
            if (product == position.amount.value || !product || !position.amount.value ||
                CheckedSubtract(*product, discount) != position.amount.value)
                product.reset();
        }
        Columns(quantity + " x " + Money(position.price),
                "=" + (product ? FormatMoney(*product) : Money(position.amount)), lines_, 2);
        if (discount) Columns(Say(W::Discount), FormatMoney(discount), lines_, 2);
        if (product) Columns(Say(W::Amount), "=" + Money(position.amount), lines_, 2);
        if (!position.vatRate.empty()) {
            std::optional<int64_t> vat = PositionVat(position);
            // A rate of "none", or a tax that could not be worked out, prints the rate's words
            // without an amount.
            Columns(VatWord(position.vatRate, Language()),
                    vat && !WithoutVat(position.vatRate) ? FormatMoney(*vat) : "", lines_, 2);
        }
        std::string_view method =
            position.paymentMethod ? PaymentMethodWord(*position.paymentMethod, Language()) : "";
        std::string_view subject = SubjectWord(Code(own.subject).value_or(0), Language());
        // A subject not known here stays among the rest, as written.
        if (subject.empty()) own.Untake(&Particulars::subject);
        if (!method.empty() || !subject.empty()) Columns(method, subject, lines_, 2);
        RestLines(position.rest, own, Language(), 2, true, lines_);
        if (!position.markingCode.empty()) MarkingCheck(position);
    }

    // How the check of its code, shown among its details, ended.
    void MarkingCheck(const ::Position& position) {
        const std::optional<CodeCheck>& check = position.markingCheck;
        W word = W::MarkingNotRequested;
        if (check) {
            // Indexed by the outcome's numeric value, so the order and number of these words must
            // match the enumerators of CodeCheck's outcome.
            constexpr W kOutcomes[] = {W::MarkingValid, W::MarkingInvalid, W::MarkingStatus,
                                       W::MarkingOffline};
            word = kOutcomes[static_cast<size_t>(check->outcome)];
        }
        std::string said(Say(word));
        // Said of a check that took place but was not confirmed; a code with no check has its own
        // word and gets no such addition.
        if (check && !check->confirmed) said += ", " + std::string(Say(W::MarkingNotConfirmed));
        Wrap(said, lines_, 2);
    }

    // Prints the lines in the document's order. Positions gather their own particulars, while the
    // other kinds are checked against the receipt's, so what Slip took from them is not printed
    // twice.
    void Lines(const Receipt& receipt, Particulars& found) {
        for (const ReceiptLine& line : receipt.lines) {
            switch (line.kind) {
                case ReceiptLine::Kind::Position: Position(line.position); break;
                case ReceiptLine::Kind::Text:
                    Wrap(line.text, lines_);
                    RestLines(line.rest, found, Language(), 2, true, lines_);
                    break;
                case ReceiptLine::Kind::Barcode:
                    Wrap("[" + line.text + "]", lines_);
                    RestLines(line.rest, found, Language(), 2, true, lines_);
                    break;
                case ReceiptLine::Kind::Other: RestLines(line.rest, found, Language(), 0, false, lines_); break;
            }
        }
    }

    void Payments(const Receipt& receipt) {
        for (const Payment& payment : receipt.payments) {
            // Skips a payment read as zero. An unreadable one has no value, does not equal zero,
            // and so is printed through Money.
            if (payment.amount.value == int64_t{0}) continue;
            std::string_view word = PaymentWord(kPaymentKinds[payment.kind], Language());
            // A kind without a word is shown under its name from kPaymentKinds. payment.kind
            // indexes that array, so it must be below its size.
            Columns(word.empty() ? kPaymentKinds[payment.kind] : word, Money(payment.amount), lines_);
        }
        if (receipt.change) Columns(Say(W::Change), FormatMoney(receipt.change), lines_);
        for (const VatTotal& vat : receipt.vat) {
            // Without VAT the register prints what was sold so.
            int64_t amount = vat.amount;
            // The amount handed over is replaced by the sum of the positions at this rate: two of
            // 10000 and 5000 print as 15000. An unreadable amount adds nothing, and the sum stops
            // at the type's limit instead of overflowing.
            if (WithoutVat(vat.rate)) {
                amount = 0;
                for (const ReceiptLine& line : receipt.lines)
                    if (line.kind == ReceiptLine::Kind::Position && line.position.vatRate == vat.rate)
                        amount = SaturatingAdd(amount, line.position.amount.value.value_or(0));
            }
            Columns(VatTotalWord(vat.rate, Language()), FormatMoney(amount), lines_);
        }
    }

    void Buyer(const Particulars& found) {
        if (found.buyer) Columns(Say(W::Buyer), *found.buyer, lines_);
        if (found.buyerInn) Columns(Say(W::BuyerInn), *found.buyerInn, lines_);
        if (found.email) Columns(Say(W::BuyerEmail), *found.email, lines_);
        if (found.phone) Columns(Say(W::BuyerPhone), *found.phone, lines_);
    }

    void Correction(const Particulars& found) {
        std::optional<int64_t> type = Code(found.correctionType);
        // Comparing an optional with a number is false when it is empty, so a type that is not a
        // number, or is neither 0 nor 1, falls through to the last case and is printed as written.
        if (type == int64_t{0}) Centered(Say(W::CorrectionSelf), lines_);
        else if (type == int64_t{1}) Centered(Say(W::CorrectionOrdered), lines_);
        else if (found.correctionType) Centered(*found.correctionType, lines_);
        if (!found.basisName && !found.basisNumber && !found.basisDate) return;
        std::string basis = std::string(Say(W::Basis)) + ":";
        // The basis is put together from the parts present, in the order name, number, date; with
        // none of them the whole line is left out above.
        if (found.basisName) basis += " " + *found.basisName;
        if (found.basisNumber) basis += " № " + *found.basisNumber;
        if (found.basisDate)
            basis += (Language() == TapeLanguage::Russian ? " от " : " of ") + SlipDate(*found.basisDate, Language());
        Wrap(basis, lines_);
    }

private:
    const TapeLayout& layout_;
    const RegisterData& data_;
    TapeLines& lines_;
};

}  // namespace

// Returns a reference, which for a record with an identity points into identity_. The next
// identity read overwrites it, so it is good for one slip and must not be kept. An identity that
// is not a JSON object counts as missing.
const RegisterData& TapeLayout::DataOf(const ArchiveRecord& record) {
    static const RegisterData kNone;
    if (record.identity.kind == JsonValue::Kind::Object) {
        identity_ = IdentityRegisterData(record.identity);
        return *identity_;
    }
    // Only the numbered documents of the later revisions carry it: their cash
    // and reports are the same register's.
    if (record.revision) return identity_ ? *identity_ : kNone;
    return data_;
}

// Changes the counts and perhaps the identity, so laying the same record twice would number it
// twice. The branches are tried in order: receipts, refusals and confirmations are settled before
// the kinds are compared by name.
TapeSlip TapeLayout::Slip(const ArchiveRecord& record, const Shift& shift) {
    TapeSlip slip;
    slip.lines.reserve(kUsualSlipLines);
    const RegisterData& data = DataOf(record);
    SlipWriter out(*this, data, slip);
    TapeLines& lines = slip.lines;
    // Counted before anything is laid, so the figures in a shift's closing report include that
    // report when it is numbered.
    if (record.document) ++documents_;
    if (record.IsReceipt()) {
        ++receipts_;
        const Receipt& receipt = *record.receipt;
        Particulars found;
        // Gathered before the first line is printed, because the heading already needs the address
        // and place. Position lines are left out here, as Position gathers theirs.
        for (const XmlElement& rest : receipt.rest) Take(rest, found);
        for (const ReceiptLine& line : receipt.lines)
            if (line.kind == ReceiptLine::Kind::Other) Take(line.rest, found);
        out.Head(&found);
        out.Title(*KindWord(record));
        // An unreadable receipt still gets its heading and foot and counts in the shift's
        // numbering, but no body and no QR text.
        if (!receipt.wellFormed) {
            Centered(Say(W::Unreadable), lines);
        } else {
            std::string_view operation = OperationWord(static_cast<int64_t>(receipt.operation), language_);
            std::string written = receipt.operationText.empty() ? "?" : receipt.operationText;
            Centered(operation.empty() ? std::string(Say(W::OperationCode)) + " " + written
                                       : std::string(operation),
                     lines);
            if (record.IsCorrection()) out.Correction(found);
            out.Lines(receipt, found);
            Columns(Say(W::Total), "=" + FormatMoney(receipt.total), lines);
            out.Payments(receipt);
            // The receipt's own tax system comes first and the register's stands in when it has
            // none. A code without a word is printed as written only if the receipt gave it; the
            // register's is passed over.
            std::optional<int64_t> tax = Code(found.taxVariant ? found.taxVariant : &data.taxVariant);
            std::string taxSystem = tax ? TaxSystemWord(*tax, language_) : "";
            if (!taxSystem.empty()) Wrap(taxSystem, lines);
            else if (found.taxVariant) Wrap(std::string(Say(W::TaxSystem)) + ": " + *found.taxVariant, lines);
            out.Cashier(record.cashier, found.cashierInn);
            out.Buyer(found);
            // Comes after the particulars have been printed, so what the tape has no place for
            // ends up below them.
            for (const XmlElement& rest : receipt.rest) RestLines(rest, found, language_, 0, false, lines);
            if (record.electronically) Wrap(Say(W::Electronically), lines);
            std::string time = QrTime(record.time);
            // The text needs the operation, the document's number and the minute; lacking one of
            // them, qr stays empty, which tells a view that there is no code to draw.
            if (receipt.operation != Operation::Unknown && record.document && !time.empty())
                slip.qr = "t=" + time + "&s=" + FormatMoney(receipt.total) + "&fn=" +
                          data.storageNumber + "&i=" + std::to_string(*record.document) +
                          "&fp=" + record.fiscalSign + "&n=" +
                          std::to_string(static_cast<int>(receipt.operation));
        }
        out.Foot(record, receipts_);
        out.RegisterFoot();
    } else if (record.kind == "refused") {
        out.Title(*KindWord(record));
        if (!record.method.empty()) Centered(record.method, lines);
        if (!record.code.empty()) Columns(Say(W::ErrorCode), record.code, lines);
        Wrap(std::string(Say(W::Reason)) + ": " + record.reason, lines);
        Wrap(SlipTime(record.time, language_), lines);
    } else if (record.confirms) {
        ConfirmationLines(record, language_, lines);
        Wrap(SlipTime(record.time, language_), lines);
    } else if (record.kind == "text") {
        out.Title(*KindWord(record));
        if (record.receipt && record.receipt->wellFormed) {
            // Nothing is marked as taken for a text document, so everything left over in its lines
            // is shown.
            Particulars none;
            out.Lines(*record.receipt, none);
        }
        out.Foot(record, std::nullopt);
    } else {
        out.Head();
        if (record.kind == "shift-open") {
            out.Title(*KindWord(record));
            WarningLines(record, language_, lines);
        } else if (record.kind == "shift-close") {
            out.Title(*KindWord(record));
            for (std::string& line : Figures(shift)) lines.push_back(std::move(line));
            WarningLines(record, language_, lines);
        } else if (record.kind == "x-report") {
            out.Title(*KindWord(record));
            Centered(Say(W::ShiftSoFar), lines);
            for (std::string& line : Figures(shift)) lines.push_back(std::move(line));
        } else if (record.kind == "settlements") {
            out.Title(*KindWord(record));
            BacklogLines(record, language_, SlipTime(record.backlogFirstTime, language_), lines);
        } else if (record.kind == "cash") {
            const std::optional<int64_t>& amount = record.amount.value;
            bool paidOut = amount && *amount < 0;
            out.Title(*KindWord(record));
            // The title already says that the cash went out, so -50000 is printed as 50000. The
            // saturating form covers the lowest value of the type, whose negation does not fit.
            Columns(Say(W::Amount), amount ? FormatMoney(paidOut ? SaturatingNegate(*amount) : *amount)
                                           : Money(record.amount),
                    lines);
            Columns(Say(W::CashInRegister), FormatMoney(shift.summary.drawer), lines);
        } else if (std::optional<std::string_view> title = StorageReportTitle(record, language_)) {
            Centered(*title, lines);
        } else if (record.kind == "fn-operation") {
            out.Title(*KindWord(record));
            const JsonValue* type = record.input.Member("OperationType");
            if (type) Centered(type->text, lines);
        } else if (std::optional<TapeWord> word = KindWord(record)) {
            out.Title(*word);
            // A copy names the receipt it copies.
            const JsonValue* copied = record.input.Member("CheckNumber");
            if (copied && !copied->text.empty()) Columns(Say(W::Document), copied->text, lines);
        } else {
            Centered(Upper(record.kind), lines);
        }
        out.Cashier(record.cashier);
        out.Foot(record, std::nullopt);
        // A shift's and a storage's reports name the register and its storage:
        // a registration the new one's.
        if (record.kind == "shift-open" || record.kind == "shift-close" ||
            (record.kind == "fn-operation" && record.revision))
            out.RegisterFoot(false);
    }
    // Runs after every branch, so its line, if there is one, stands below the foot.
    WaitingLine(record, language_, lines);
    // Findings are kept apart from the lines, so that each view can mark them in its own way.
    for (const Finding& finding : record.findings)
        slip.findings.push_back(language_ == TapeLanguage::Russian ? finding.ru : finding.en);
    return slip;
}

namespace {

// The label, the count ending at column 30, the amount at the edge.
void TallyLine(std::string_view label, const Tally& tally, TapeLines& lines) {
    if (tally.count == 0) return;
    constexpr size_t kCountEnd = 30;
    std::string count = std::to_string(tally.count);
    size_t width = DisplayWidth(label);
    // Checks that the label, one space and the count fit in 30 columns. It also keeps the
    // subtraction below from wrapping round, as the sizes are unsigned. A label too long has its
    // count moved over beside the amount.
    if (width + 1 + count.size() > kCountEnd)
        return Columns(label, count + "  " + FormatMoney(tally.total), lines);
    // A label 10 columns wide with a count of 12 gets 18 spaces, so the count ends at column 30.
    // The width is that shown, not the bytes, which for Cyrillic in UTF-8 are more.
    Columns(std::string(label) + std::string(kCountEnd - width - count.size(), ' ') + count,
            FormatMoney(tally.total), lines);
}

// Payments by the kinds the law prints, each revision's names of one kind
// together, under their heading.
void KindLines(std::string_view heading, const std::array<int64_t, kPaymentKinds.size()>& byKind,
               TapeLanguage language, TapeLines& lines) {
    std::vector<std::pair<std::string_view, int64_t>> words;
    for (size_t kind = 0; kind < byKind.size(); ++kind) {
        if (!byKind[kind]) continue;
        std::string_view word = PaymentWord(kPaymentKinds[kind], language);
        // Kinds that share a word are added together: 10000 and 2500 under one word make a single
        // line of 12500. The lines keep the order in which the words first appear in
        // kPaymentKinds.
        auto same = std::find_if(words.begin(), words.end(), [&](const auto& w) { return w.first == word; });
        if (same == words.end()) words.emplace_back(word, byKind[kind]);
        else same->second = SaturatingAdd(same->second, byKind[kind]);
    }
    if (words.empty()) return;
    Wrap(heading, lines);
    for (const auto& [word, amount] : words) Columns(word, FormatMoney(amount), lines, 2);
}

}  // namespace

// The first two counts are the layout's own, taken while laying slips; the rest come from the
// shift's summary. Both must therefore have seen the same records.
TapeLines TapeLayout::Figures(const Shift& shift) const {
    const ShiftSummary& summary = shift.summary;
    TapeLines lines;
    Columns(Say(W::ReceiptsInShift), std::to_string(receipts_), lines);
    Columns(Say(W::DocumentsInShift), std::to_string(documents_), lines);
    // Starts at 1, so index 0 is not shown. The index serves both as the operation's code for its
    // word and as its place in the summary, so the two numberings must agree.
    for (int i = 1; i < kOperationCount; ++i)
        TallyLine(OperationWord(i, language_), summary.receipts[i], lines);
    for (int i = 1; i < kOperationCount; ++i)
        TallyLine(std::string(Say(W::CorrectionOf)) + " " + std::string(OperationWord(i, language_)),
                  summary.corrections[i], lines);
    KindLines(Say(W::Received), summary.paidIn, language_, lines);
    KindLines(Say(W::PaidOut), summary.paidOut, language_, lines);
    TallyLine(Say(W::CashInCount), summary.cashIn, lines);
    TallyLine(Say(W::CashOutCount), summary.cashOut, lines);
    Columns(Say(W::CashInRegister), FormatMoney(summary.drawer), lines);
    if (summary.findings) Columns(Say(W::Findings), std::to_string(summary.findings), lines);
    return lines;
}

bool TapeLayout::HasFigures(const Shift& shift) const {
    const ShiftSummary& summary = shift.summary;
    // An open shift is reported even when everything in it is zero; outside a shift, one nonzero
    // count or total, or cash in the drawer, is enough.
    return shift.open || receipts_ || documents_ || summary.cashIn.count || summary.cashOut.count ||
           summary.drawer || summary.findings;
}

std::string TapeLayout::Title(const Shift& shift, bool ended) const {
    if (!shift.open) return std::string(Say(W::NoShift));
    std::string title = std::string(Say(W::Shift)) + " " + Number(shift.number);
    if (ended && !shift.closed) title += " (" + std::string(Say(W::StillOpen)) + ")";
    return title;
}

namespace {

// The lines, each ended, and a rule of `rule` across the tape under them.
std::string Joined(const TapeLines& lines, char rule) {
    // Reserves the exact size: each line with its line end, then the rule with its own. The lines
    // are counted in bytes, as that is what the string holds.
    size_t size = kTapeWidth + 1;
    for (const std::string& line : lines) size += line.size() + 1;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) text.append(line).push_back('\n');
    text.append(kTapeWidth, rule).push_back('\n');
    return text;
}

}  // namespace

// Must reach the layout before the shift's first record, or its receipts would go on from the last
// shift's numbers.
void TapeText::ShiftBegins(const Shift&) { layout_.ShiftBegins(); }

void TapeText::Record(const ArchiveRecord& record, std::string_view, const Shift& shift) {
    // Returns before the layout sees the record, so marking records are neither printed nor
    // counted among the numbered documents.
    if (record.IsMarking()) return;
    TapeSlip slip = layout_.Slip(record, shift);
    for (const std::string& finding : slip.findings) {
        // Remembers where this finding starts, since Wrap may spread it over several lines and the
        // mark belongs on the first alone.
        size_t first = slip.lines.size();
        Wrap(finding, slip.lines, 3);
        // Overwrites two of the three columns of indent, giving "!! " before the text while the
        // lines after it stay aligned. This relies on Wrap adding at least one line that begins
        // with that indent.
        slip.lines[first].replace(0, 2, "!!");
    }
    sink_(Joined(slip.lines, '-'));
}

void TapeText::ShiftEnds(const Shift& shift) {
    // A closed shift has its figures in the slip of its closing report already, so printing them
    // here would repeat them.
    if (shift.closed || !layout_.HasFigures(shift)) return;
    TapeLines lines;
    Centered(layout_.Title(shift, true), lines);
    for (std::string& line : layout_.Figures(shift)) lines.push_back(std::move(line));
    sink_(Joined(lines, '='));
}
