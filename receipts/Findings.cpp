/*
 * Judges receipts, cash amounts and marking codes, and words what is wrong as findings, each under
 * a rule name with an English and a Russian text. ReceiptFindings drives the main path: a document
 * that could not be read ends it at once, otherwise every position goes through PositionChecks,
 * then come the operation, the payments and the totals. JudgeMarkedPositions is a separate pass
 * that also writes each code's check into the receipt. The small functions returning one Finding
 * mostly word a fact their caller has already established. Nothing is kept between calls.
 */
#include "Findings.h"

namespace {

// A figure without a value is not below zero; its absence is judged elsewhere.
bool BelowZero(const Figure& money) { return money.value && *money.value < 0; }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string Guillemets(const std::string& text) { return "«" + text + "»"; }

}  // namespace

// Gives the number alone when the name is empty, otherwise both, as in position 2 "Tea". The
// number is the caller's count of positions, starting at 1.
std::string PositionName(const Position& position, size_t number, bool russian) {
    if (russian)
        return "позиция " + std::to_string(number) +
               (position.name.empty() ? "" : " " + Guillemets(position.name));
    return "position " + std::to_string(number) +
           (position.name.empty() ? "" : " " + Quoted(position.name));
}

namespace {

// Builds a position's findings, each opened by the position's number and name.
class PositionChecks {
public:
    // Keeps references to the position and to the list, so both must outlive the object;
    // ReceiptFindings uses it as a temporary within one statement.
    PositionChecks(const Position& position, size_t number, std::vector<Finding>& findings)
        : position_(position), number_(number), findings_(findings) {}

    // The order matters: Amount() and Vat() may take a missing value to mean "no number" only
    // because Ranges() has already ended the run for figures too large. A price or amount below
    // zero skips Amount(), while Vat() still runs.
    void Run() {
        if (position_.name.empty()) Add("name", "empty name", "пустое наименование");
        const Figure& quantity = position_.quantity;
        // A quantity beyond the range has no value either, but is left to Ranges() so that it is
        // not told twice. Text that is no number counts as not above zero.
        if (!quantity.beyondRange && (!quantity.value || *quantity.value <= 0))
            Add("quantity", "quantity " + Quoted(quantity.text) + " is not above zero",
                "количество " + Quoted(quantity.text) + " не больше нуля");
        if (!Ranges()) return;
        bool negative = Negatives();
        if (!negative) Amount();
        Vat();
    }

private:
    // The name is made only for a finding: most positions have none.
    void Add(const char* rule, const std::string& en, const std::string& ru) {
        // Both texts belong to one finding and must say the same; the number is stored as well, so
        // the position is known without reading the text.
        findings_.push_back({rule, number_, PositionName(position_, number_, false) + ": " + en,
                             PositionName(position_, number_, true) + ": " + ru});
    }

    // False, with the finding, when a figure is beyond what kopecks in 64 bits hold.
    bool Ranges() {
        // Each row names the unit its figure is scaled to, since a quantity is in millionths and
        // the rest in kopecks. Only the first figure beyond the range is told.
        const struct {
            const Figure& figure;
            const char *en, *ru, *unitEn, *unitRu;
        } figures[] = {{position_.quantity, "quantity", "количество", "millionths", "миллионных"},
                       {position_.price, "price", "цена", "kopecks", "копеек"},
                       {position_.amount, "amount", "сумма", "kopecks", "копеек"},
                       {position_.vatAmount, "VAT", "НДС", "kopecks", "копеек"}};
        for (const auto& [figure, en, ru, unitEn, unitRu] : figures) {
            if (!figure.beyondRange) continue;
            Add("range",
                std::string(en) + " " + Quoted(figure.text) + " is beyond the range of " + unitEn,
                std::string(ru) + " " + Quoted(figure.text) + " вне диапазона " + unitRu);
            return false;
        }
        return true;
    }

    // The discount as written beside the figures; it stays among the rest.
    Figure Discount() const {
        // DiscountAmount is taken before DiscountSum when both are written. With neither, the
        // figure is not present and has no value.
        const std::string* discount = position_.rest.Attribute("DiscountAmount");
        if (!discount) discount = position_.rest.Attribute("DiscountSum");
        return discount ? ReadFigure(*discount, kMoneyScale) : Figure{};
    }

    // A finding for each sum below zero; true when the price or the amount is,
    // so that no product is judged from them. A negative discount or VAT is
    // judged as if it were not written.
    bool Negatives() {
        const struct {
            Figure figure;
            const char *en, *ru;
        } figures[] = {{position_.price, "price", "цена"},
                       {position_.amount, "amount", "сумма"},
                       {Discount(), "discount", "скидка"},
                       {position_.vatAmount, "VAT", "НДС"}};
        for (const auto& [figure, en, ru] : figures)
            if (BelowZero(figure))
                Add("negative", std::string(en) + " " + Quoted(figure.text) + " is below zero",
                    std::string(ru) + " " + Quoted(figure.text) + " меньше нуля");
        // Only the price and the amount enter the product, so a discount or VAT below zero gets
        // its finding without stopping the comparison.
        return BelowZero(position_.price) || BelowZero(position_.amount);
    }

    // Agrees when the amount is price × quantity to the kopeck, or the price is
    // the amount ÷ quantity to the kopeck (the platform's discounted price), or
    // the amount is price × quantity less the discount written beside it.
    void Amount() {
        // Tries the three ways to agree from the plainest on and returns at the first that holds;
        // a finding is made only when all fail.
        const Figure &price = position_.price, &amount = position_.amount;
        // One finding even when both are unreadable, the price being named first.
        if (!price.value || !amount.value) {
            const Figure& bad = !price.value ? price : amount;
            std::string en = !price.value ? "price " : "amount ";
            std::string ru = !price.value ? "цена " : "сумма ";
            // An absent attribute reads (none), which sets it apart from one written empty, shown
            // as a pair of quotes.
            std::string written = bad.present ? Quoted(bad.text) : std::string("(none)");
            std::string writtenRu = bad.present ? Quoted(bad.text) : std::string("(нет)");
            Add("amount", "quantity × price is not the amount: " + (en + written) + " is no number",
                "количество × цена не равно сумме: " + (ru + writtenRu) + " не число");
            return;
        }
        // A quantity not above zero is its own finding: no amount follows from it.
        const std::optional<int64_t>& quantity = position_.quantity.value;
        if (!quantity || *quantity <= 0) return;
        // Millionths times kopecks, divided by a million, are kopecks again: 1.5 × 33.33 is
        // 1500000 × 3333 / 1000000 = 4999.5, rounded to 5000, so an amount of 50.00 agrees. A
        // product that does not fit is empty and equals no amount.
        std::optional<int64_t> product = MultiplyDivide(*quantity, *price.value, 1000000);
        if (product == amount.value) return;
        // For 3 pieces at 33.33 and an amount of 100.00 the product is 99.99, but 10000 × 1000000
        // / 3000000 rounds to 3333, the price as written.
        if (MultiplyDivide(*amount.value, 1000000, *quantity) == price.value) return;
        std::optional<int64_t> discount = Counted(Discount());
        // 2 × 50.00 with a discount of 10.00 is 10000 - 1000 = 9000, which agrees with 90.00. A
        // discount of zero is passed over, as the bare product has already been compared.
        if (product && discount && *discount && CheckedSubtract(*product, *discount) == amount.value)
            return;
        // There is no product to print, so this comes under the range rule, which also keeps
        // ReceiptFindings from adding its general range finding.
        if (!product) {
            Add("range", position_.quantity.text + " × " + FormatMoney(*price.value) +
                             " is beyond the range of kopecks",
                position_.quantity.text + " × " + FormatMoney(*price.value) +
                    " вне диапазона копеек");
            return;
        }
        // The quantity stands as written and the money is formatted, giving a text such as 2 ×
        // 50.00 = 100.00, not 90.00.
        std::string sum = position_.quantity.text + " × " + FormatMoney(*price.value) + " = " +
                          FormatMoney(*product);
        Add("amount", sum + ", not " + FormatMoney(*amount.value),
            sum + ", а не " + FormatMoney(*amount.value));
    }

    // Judges the rate first, then the sum written beside it. An unknown rate ends the check, since
    // no VAT can be derived from it; an empty one is not reported as unknown.
    void Vat() {
        const std::string& rate = position_.vatRate;
        std::optional<VatRate> known = ReadVatRate(rate);
        if (!rate.empty() && !known) {
            Add("vat", "VAT rate " + Quoted(rate) + " is none the register knows",
                "ставка НДС " + Quoted(rate) + " неизвестна");
            return;
        }
        // Without VAT or at 0% there is no calculated rate to ask for.
        if (known && known->percent > 0 && !known->calculated && position_.paymentMethod &&
            *position_.paymentMethod >= 1 && *position_.paymentMethod <= 3)
            Add("vat-prepayment",
                "paid in advance (method " + std::to_string(*position_.paymentMethod) +
                    ") at rate " + Quoted(rate) + ", not a calculated one such as 20/120",
                "предоплата (признак способа расчёта " + std::to_string(*position_.paymentMethod) +
                    ") по ставке " + Quoted(rate) + ", а не по расчётной, такой как 20/120");
        const Figure& vat = position_.vatAmount;
        // The sum is checked only where it is written and there is a known rate and an amount to
        // derive it from. VAT below zero already has its finding from Negatives().
        if (!known || !vat.present || !Counted(position_.amount) || BelowZero(vat)) return;
        std::optional<int64_t> expected = VatFromRate(rate, *position_.amount.value);
        // A rate that yields no expected sum leaves nothing to compare with.
        if (!expected) return;
        // A VAT figure too large never gets here, so a missing value means the text is not a
        // number.
        if (!vat.value) {
            Add("vat", "VAT " + Quoted(vat.text) + " is no number",
                "НДС " + Quoted(vat.text) + " не число");
        } else if (*expected != *vat.value) {
            // The comparison is exact, with no tolerance: one kopeck of difference is a finding.
            // The expected sum is given in brackets.
            Add("vat",
                "VAT " + FormatMoney(*vat.value) + " does not follow from rate " + Quoted(rate) +
                    " (" + FormatMoney(*expected) + ")",
                "НДС " + FormatMoney(*vat.value) + " не следует из ставки " + Quoted(rate) + " (" +
                    FormatMoney(*expected) + ")");
        }
    }

    const Position& position_;
    size_t number_;
    std::vector<Finding>& findings_;
};

// A finding on the document as a whole: it carries no position number.
Finding Whole(const char* rule, std::string en, std::string ru) {
    return {rule, std::nullopt, std::move(en), std::move(ru)};
}

// Tells an operation that is absent from one that is written but not recognised, quoting the
// latter; at most one finding.
void OperationFinding(const Receipt& receipt, std::vector<Finding>& findings) {
    if (!receipt.hasOperation)
        findings.push_back(Whole("operation", "no operation type", "не указан тип операции"));
    else if (receipt.operation == Operation::Unknown)
        findings.push_back(Whole("operation",
                                 "operation type " + Quoted(receipt.operationText) + " is unknown",
                                 "неизвестный тип операции " + Quoted(receipt.operationText)));
}

// Gives each payment one finding at most. The range is asked first because a payment beyond it has
// no value either and would otherwise be told as no number.
void PaymentFindings(const Receipt& receipt, std::vector<Finding>& findings) {
    for (const Payment& payment : receipt.payments) {
        // The kind is an index into kPaymentKinds and has to lie within it.
        std::string kind(kPaymentKinds[payment.kind]);
        if (payment.amount.beyondRange)
            findings.push_back(Whole("range",
                                     kind + " " + Quoted(payment.amount.text) +
                                         " is beyond the range of kopecks",
                                     kind + " " + Quoted(payment.amount.text) +
                                         " вне диапазона копеек"));
        else if (!payment.amount.value)
            findings.push_back(Whole("payments-short",
                                     "payment " + kind + " " + Quoted(payment.amount.text) +
                                         " is no number",
                                     "оплата " + kind + " " + Quoted(payment.amount.text) +
                                         " не число"));
        else if (BelowZero(payment.amount))
            findings.push_back(Whole("negative",
                                     "payment " + kind + " " + Quoted(payment.amount.text) +
                                         " is below zero",
                                     "оплата " + kind + " " + Quoted(payment.amount.text) +
                                         " меньше нуля"));
    }
}

}  // namespace

// Findings come in a fixed order: positions as they stand in the receipt, the operation, the
// payments, then the totals. The totals are compared last because sums beyond the range end the
// work before them.
std::vector<Finding> ReceiptFindings(const Receipt& receipt) {
    // A document too large or not well formed gets this one finding; its contents are not judged.
    if (receipt.beyondBound) return {BeyondBoundFinding()};
    if (!receipt.wellFormed)
        return {Whole("xml", "not well-formed XML: " + receipt.xmlError,
                      "пакет не является корректным XML: " + receipt.xmlError)};
    std::vector<Finding> findings;
    size_t number = 0;
    // Only positions advance the number, so other lines between them leave it unchanged.
    // JudgeMarkedPositions counts the same way, and both name a position alike.
    for (const ReceiptLine& line : receipt.lines)
        if (line.kind == ReceiptLine::Kind::Position)
            PositionChecks(line.position, ++number, findings).Run();
    OperationFinding(receipt, findings);
    PaymentFindings(receipt, findings);
    // A correction of revision 2.4 carries its payments only.
    if (!receipt.hasPositions && receipt.package != "CheckCorrectionPackage")
        findings.push_back(Whole("no-positions", "a receipt without a position", "чек без позиций"));
    // Totals that did not fit cannot be compared, so the function returns here. The general
    // finding is added only when no figure was named under the range rule, as when every figure
    // fits but their sum does not.
    if (receipt.beyondRange) {
        bool told = false;
        for (const Finding& finding : findings) told |= finding.rule == "range";
        if (!told)
            findings.push_back(Whole("range", "the sums are beyond the range of kopecks",
                                     "суммы вне диапазона копеек"));
        return findings;
    }
    // Without positions there is no total of goods to hold the payments against.
    if (receipt.hasPositions) {
        // Paying more than the total is no finding in itself: 150.00 in cash for 100.00 passes,
        // while 90.00 is short.
        if (receipt.paid < receipt.total)
            findings.push_back(Whole("payments-short",
                                     "payments " + FormatMoney(receipt.paid) +
                                         " do not cover the total " + FormatMoney(receipt.total),
                                     "оплата " + FormatMoney(receipt.paid) +
                                         " меньше итога " + FormatMoney(receipt.total)));
        // The part not paid in cash may reach the total but not pass it: 150.00 of non-cash for
        // 100.00 is a finding.
        if (receipt.nonCash > receipt.total)
            findings.push_back(Whole("non-cash-over",
                                     "non-cash payments " + FormatMoney(receipt.nonCash) +
                                         " beyond the total " + FormatMoney(receipt.total),
                                     "безналичная оплата " + FormatMoney(receipt.nonCash) +
                                         " больше итога " + FormatMoney(receipt.total)));
    }
    return findings;
}

Finding BeyondBoundFinding() {
    // The text takes its figures from the constants, so it follows when a bound changes. The shift
    // turns bytes into whole mebibytes, dropping any fraction.
    std::string mebibytes = std::to_string(kLargestPackage >> 20), nodes = std::to_string(kXmlNodeBound);
    return Whole("range",
                 "the document is beyond what is read: more than " + mebibytes + " MiB or " + nodes +
                     " elements and attributes",
                 "документ больше читаемого: более " + mebibytes + " МиБ или " + nodes +
                     " элементов и атрибутов");
}

Finding NoShiftFinding() {
    return Whole("no-shift", "receipt while no shift was open", "чек при закрытой смене");
}

// The caller has found the order broken; the flag tells only which of the two events it was.
Finding ShiftOrderFinding(bool opening) {
    return opening ? Whole("shift-order", "shift opened while one was open",
                           "смена открыта, когда смена уже открыта")
                   : Whole("shift-order", "shift closed while none was open",
                           "смена закрыта, когда открытой смены нет");
}

// The 30 days are written into both texts and not taken from a constant, so a change of the limit
// must be made here as well.
Finding OperatorBacklogFinding() {
    return Whole("operator-backlog",
                 "receipt made while the register was blocked: nothing confirmed by the operator for 30 days",
                 "чек пробит при заблокированном ФН: нет подтверждения ОФД 30 дней");
}

// The finding goes under the rule that caused the refusal, not a rule of its own. The reason is
// put into both texts as given, untranslated.
Finding RefusalFinding(const std::string& method, const std::string& rule, const std::string& code,
                       const std::string& reason) {
    return {rule, std::nullopt,
            method + " refused under " + rule + ": " + reason + " (code " + code + ")",
            method + ": отказ по правилу " + rule + ": " + reason + " (код " + code + ")"};
}

// Returns one finding at most. An amount below zero is no finding, since it means cash taken out;
// only zero, unreadable text and a figure beyond the range are.
std::vector<Finding> CashFindings(const Figure& amount) {
    if (amount.beyondRange)
        return {Whole("range", "cash amount " + Quoted(amount.text) + " is beyond the range of kopecks",
                      "сумма " + Quoted(amount.text) + " вне диапазона копеек")};
    if (!amount.value)
        return {Whole("cash-zero", "cash amount " + Quoted(amount.text) + " is no number",
                      "сумма " + Quoted(amount.text) + " не число")};
    if (*amount.value == 0)
        return {Whole("cash-zero", "cash in or out of " + Quoted(amount.text),
                      "внесение или выплата суммы " + Quoted(amount.text))};
    return {};
}

// Does not test the sum: the caller calls it once the drawer has gone below zero and passes the
// resulting balance.
Finding CashDrawerFinding(int64_t drawer) {
    return Whole("cash-drawer", "the drawer's cash goes below zero, to " + FormatMoney(drawer),
                 "наличных в кассе меньше нуля: " + FormatMoney(drawer));
}

// A position without a marking code has nothing to judge. Rejection is asked first, so a rejected
// code is told as such even when the sale was confirmed.
std::optional<Finding> MarkingFinding(const Position& position, size_t number) {
    if (position.markingCode.empty()) return std::nullopt;
    const std::optional<CodeCheck>& check = position.markingCheck;
    std::string en = PositionName(position, number, false) + ": ";
    std::string ru = PositionName(position, number, true) + ": ";
    if (check && Rejected(check->outcome))
        return Finding{"marking-rejected", number,
                       en + "marking code sold though its check said " +
                           std::string(OutcomeName(check->outcome)),
                       ru + "код маркировки не прошел проверку"};
    // A code never checked and one checked but not confirmed share this rule. A code passes only
    // with a check that is both unrejected and confirmed.
    if (!check || !check->confirmed)
        return Finding{"marking-unchecked", number,
                       en + (check ? "marking code not confirmed for sale"
                                   : "marking code not checked"),
                       ru + "код маркировки не проверен"};
    return std::nullopt;
}

// Changes the receipt: each marked position receives the check that checkOf finds for its code,
// replacing what it held. The findings are returned for the caller to add to its own.
std::vector<Finding> JudgeMarkedPositions(
    Receipt& receipt, const std::function<std::optional<CodeCheck>(const std::string&)>& checkOf) {
    std::vector<Finding> findings;
    size_t number = 0;
    for (ReceiptLine& line : receipt.lines) {
        if (line.kind != ReceiptLine::Kind::Position) continue;
        Position& position = line.position;
        // Counted before unmarked positions are skipped, so the number is the position's place
        // among all of them.
        ++number;
        if (position.markingCode.empty()) continue;
        // Looked up by the code's bytes, not by its text as written. This must come before
        // MarkingFinding, which reads the check from the position; an empty answer leads to the
        // unchecked finding.
        position.markingCheck = checkOf(MarkingCodeBytes(position.markingCode));
        if (std::optional<Finding> finding = MarkingFinding(position, number))
            findings.push_back(std::move(*finding));
    }
    return findings;
}
