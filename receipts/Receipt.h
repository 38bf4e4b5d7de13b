// A receipt or correction receipt as the application passed it, read leniently
// from its XML in the words of every revision of the driver interface: what
// the register would print and what the sums come to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Decimal.h"
#include "Marking.h"
#include "Xml.h"

// As the document's operation type numbers them.
enum class Operation { Unknown = 0, Sale = 1, SaleReturn = 2, Purchase = 3, PurchaseReturn = 4 };
inline constexpr int kOperationCount = 5;

// "sale", "sale return", ...; "operation ?" for an unknown one.
std::string OperationName(Operation operation);

// +1 for the operations that bring money in (a sale, a purchase return), -1
// for those that pay it out (a sale return, a purchase), 0 for an unknown one.
int Direction(Operation operation);

// Every kind of payment the revisions name, by its attribute's name. Cash is
// the first; all the others are non-cash.
inline constexpr std::array<std::string_view, 11> kPaymentKinds = {
    "Cash",          "ElectronicPayment", "CashLessType1", "CashLessType2",
    "CashLessType3", "AdvancePayment",    "Credit",        "CashProvision",
    "PrePayment",    "PostPayment",       "Barter"};
inline constexpr size_t kCash = 0;

struct Position {
    std::string name;
    Figure quantity;     // millionths
    Figure price, amount, vatAmount;  // kopecks: as paid, after any discount
    std::string vatRate;  // as written; empty when absent
    // PaymentMethod or SignMethodCalculation: 1 to 3 are paid in advance.
    std::optional<int64_t> paymentMethod;
    // MarkingCode or GoodCodeData, as written (Base64); empty for an unmarked
    // position. Its check is the archive's to tell: empty when none is known.
    std::string markingCode;
    std::optional<CodeCheck> markingCheck;
    // The attributes and child elements not read here, as they stand, under
    // the position's own element name.
    XmlElement rest;
};

struct ReceiptLine {
    enum class Kind { Position, Text, Barcode, Other };
    Kind kind = Kind::Text;
    Position position;  // of a Position
    // Of a text line its text; of a barcode its type and value, a ValueBase64
    // decoded when that gives printable UTF-8.
    std::string text;
    // Of the others: what is not read here, as it stands; of Other the whole element.
    XmlElement rest;
};

struct Payment {
    size_t kind = kCash;  // into kPaymentKinds
    Figure amount;
};

struct VatTotal {
    std::string rate;
    int64_t amount = 0;
};

// The most bytes of one package read, so that reading it takes bounded
// memory, as its nodes are bounded (kXmlNodeBound); a larger one is not read.
inline constexpr size_t kLargestPackage = size_t{4} << 20;

struct Receipt {
    bool wellFormed = false;
    bool beyondBound = false;  // not read: beyond kLargestPackage or kXmlNodeBound
    std::string xmlError;
    std::string package;          // the root element's name: CheckPackage, CheckCorrectionPackage, ...
    // A CheckCorrectionPackage, or a CheckPackage with CorrectionData, by
    // whichever method it came.
    bool correction = false;
    Operation operation = Operation::Unknown;
    bool hasOperation = false;    // OperationType or PaymentType is there
    std::string operationText;    // as written
    std::string cashier;
    std::vector<ReceiptLine> lines;
    std::vector<Payment> payments;  // in the order written, zeros included
    // What Parameters, Payments and the root hold that is not read here, each
    // under its own element's name; children such as CustomerDetail and
    // CorrectionData among them.
    std::vector<XmlElement> rest;

    bool hasPositions = false;
    bool beyondRange = false;  // a figure or a sum passed what 64 bits hold
    int64_t total = 0;    // the positions' amounts; without positions, the payments
    int64_t paid = 0;     // every payment
    int64_t cash = 0;     // paid in cash
    int64_t nonCash = 0;  // every payment but cash
    int64_t change = 0;   // cash paid beyond the total
    std::vector<VatTotal> vat;  // by rate, in order of first use
};

Receipt ReadReceipt(std::string_view xml);

// Money as the sums and rules take it: none for no number, and none for one
// below zero, which is a finding of its own.
std::optional<int64_t> Counted(const Figure& money);

// What the receipt does to the drawer's cash: the cash less the change,
// brought in or (below zero) paid out by its operation.
int64_t DrawerChange(const Receipt& receipt);

// The decoded text of a Base64 value when it is printable UTF-8; empty otherwise.
std::optional<std::string> PrintableBase64(std::string_view value);

// A rate's percentage and whether it is a calculated one ("20/120"); empty for
// a rate not known here. "none" is 0, not calculated.
struct VatRate {
    int64_t percent = 0;
    bool calculated = false;
};
std::optional<VatRate> ReadVatRate(std::string_view rate);

// The VAT a rate asks of an amount; empty for a rate not known here.
std::optional<int64_t> VatFromRate(std::string_view rate, int64_t amount);

// A position's VAT: as the document gives it, else as its rate asks.
std::optional<int64_t> PositionVat(const Position& position);
