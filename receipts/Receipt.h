// A receipt or correction receipt as the application passed it, read leniently
// from its XML: what the register would print and what the sums come to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Xml.h"

// As the document's operation type numbers them.
enum class Operation { Unknown = 0, Sale = 1, SaleReturn = 2, Purchase = 3, PurchaseReturn = 4 };
inline constexpr int kOperationCount = 5;

// "sale", "sale return", ...; "operation ?" for an unknown one.
std::string OperationName(Operation operation);

struct Position {
    std::string name;
    std::string quantityText, priceText, amountText;  // as written; empty when absent
    std::optional<int64_t> quantity;  // millionths
    std::optional<int64_t> price, amount, vatAmount;  // kopecks
    std::string vatRate;  // as written
    std::vector<XmlAttribute> other;  // shown as they stand
};

struct ReceiptLine {
    enum class Kind { Position, Text, Barcode, Other };
    Kind kind = Kind::Text;
    Position position;  // of a Position
    std::string text;   // of the others: the text, the barcode, the element as it stands
};

struct Payment {
    std::string kind;  // the attribute's name: Cash, ElectronicPayment, ...
    std::string text;  // as written
    std::optional<int64_t> amount;
};

struct VatTotal {
    std::string rate;
    int64_t amount = 0;
};

struct Receipt {
    bool wellFormed = false;
    std::string xmlError;
    Operation operation = Operation::Unknown;
    std::string operationText;  // as written
    std::string cashier;
    std::vector<ReceiptLine> lines;
    std::vector<Payment> payments;
    std::vector<XmlAttribute> other;  // attributes of Parameters and Payments not read here

    bool hasPositions = false;
    int64_t total = 0;    // the positions' amounts; without positions, the payments
    int64_t paid = 0;     // every payment
    int64_t nonCash = 0;  // every payment but cash
    int64_t change = 0;   // cash paid beyond the total
    std::vector<VatTotal> vat;  // by rate, in order of first use
};

Receipt ReadReceipt(std::string_view xml);

// The VAT a rate asks of an amount; empty for a rate not known here.
std::optional<int64_t> VatFromRate(std::string_view rate, int64_t amount);

// A position's VAT: as the document gives it, else as its rate asks.
std::optional<int64_t> PositionVat(const Position& position);
