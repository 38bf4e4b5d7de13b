#include "Findings.h"

#include "Decimal.h"

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

void PositionFindings(const Position& position, size_t number,
                      std::vector<std::string>& findings) {
    std::string where = "position " + std::to_string(number) +
                        (position.name.empty() ? "" : " " + Quoted(position.name)) + ": ";
    if (position.name.empty()) findings.push_back(where + "empty name");
    if (!position.quantity || *position.quantity <= 0)
        findings.push_back(where + "quantity " + Quoted(position.quantityText) +
                           " is not above zero");
    if (!position.price || !position.amount) {
        findings.push_back(where + "quantity × price is not the amount: " +
                           (!position.price ? "price " + Quoted(position.priceText)
                                            : "amount " + Quoted(position.amountText)) +
                           " is no number");
    } else if (position.quantity) {
        int64_t product = 0;
        bool fits = !__builtin_mul_overflow(*position.quantity, *position.price, &product);
        int64_t expected = fits ? DivideRounded(product, 1000000) : 0;
        if (!fits || expected != *position.amount)
            findings.push_back(where + position.quantityText + " × " +
                               FormatMoney(*position.price) + " = " +
                               (fits ? FormatMoney(expected) : "too much") + ", not " +
                               FormatMoney(*position.amount));
    }
    if (position.vatAmount && position.amount) {
        std::optional<int64_t> expected = VatFromRate(position.vatRate, *position.amount);
        if (expected && *expected != *position.vatAmount)
            findings.push_back(where + "VAT " + FormatMoney(*position.vatAmount) +
                               " does not follow from rate " + Quoted(position.vatRate) +
                               " (" + FormatMoney(*expected) + ")");
    }
}

}  // namespace

std::vector<std::string> ReceiptFindings(const Receipt& receipt) {
    if (!receipt.wellFormed) return {"not well-formed XML: " + receipt.xmlError};
    std::vector<std::string> findings;
    size_t number = 0;
    for (const ReceiptLine& line : receipt.lines)
        if (line.kind == ReceiptLine::Kind::Position)
            PositionFindings(line.position, ++number, findings);
    if (receipt.hasPositions) {
        if (receipt.paid < receipt.total)
            findings.push_back("payments " + FormatMoney(receipt.paid) +
                               " do not cover the total " + FormatMoney(receipt.total));
        if (receipt.nonCash > receipt.total)
            findings.push_back("non-cash payments " + FormatMoney(receipt.nonCash) +
                               " beyond the total " + FormatMoney(receipt.total));
    }
    return findings;
}
