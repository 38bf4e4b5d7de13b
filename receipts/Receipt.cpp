#include "Receipt.h"

#include <algorithm>

#include "Decimal.h"

namespace {

bool IsPaymentKind(std::string_view name) {
    for (std::string_view kind : {"Cash", "ElectronicPayment", "CashLessType1", "CashLessType2",
                                  "CashLessType3", "PrePayment", "PostPayment", "Barter"})
        if (name == kind) return true;
    return false;
}

// An element not read here, with what it holds, on one line each.
void AddAsItStands(const XmlElement& element, const std::string& path,
                   std::vector<ReceiptLine>& lines) {
    std::string text = path + element.name;
    for (const XmlAttribute& attribute : element.attributes)
        text += " " + attribute.name + "=" + attribute.value;
    lines.push_back({ReceiptLine::Kind::Other, {}, text});
    for (const XmlElement& child : element.children)
        AddAsItStands(child, path + element.name + "/", lines);
}

Position ReadPosition(const XmlElement& element) {
    Position position;
    const std::string* price = element.Attribute("PriceWithDiscount");
    if (!price) price = element.Attribute("Price");
    const std::string* amount = element.Attribute("AmountWithDiscount");
    if (!amount) amount = element.Attribute("Amount");
    const std::string* rate = element.Attribute("VATRate");
    if (!rate) rate = element.Attribute("Tax");
    for (const XmlAttribute& attribute : element.attributes) {
        const std::string& name = attribute.name;
        const std::string& value = attribute.value;
        if (name == "Name") {
            position.name = value;
        } else if (name == "Quantity") {
            position.quantityText = value;
            position.quantity = ParseScaled(value, kQuantityScale);
        } else if (&value == price) {
            position.priceText = value;
            position.price = ParseScaled(value, kMoneyScale);
        } else if (&value == amount) {
            position.amountText = value;
            position.amount = ParseScaled(value, kMoneyScale);
        } else if (&value == rate) {
            position.vatRate = value;
        } else if (name == "VATAmount") {
            position.vatAmount = ParseScaled(value, kMoneyScale);
            if (!position.vatAmount) position.other.push_back(attribute);
        } else {
            position.other.push_back(attribute);
        }
    }
    for (const XmlElement& child : element.children) {
        std::vector<ReceiptLine> nested;
        AddAsItStands(child, "", nested);
        for (const ReceiptLine& line : nested) position.other.push_back({line.text, ""});
    }
    return position;
}

std::string BarcodeText(const XmlElement& element) {
    const std::string* type = element.Attribute("BarcodeType");
    if (!type) type = element.Attribute("Type");
    const std::string* value = element.Attribute("Barcode");
    if (!value) value = element.Attribute("Value");
    return (type ? *type + " " : "") + (value ? *value : "");
}

void ReadParameters(const XmlElement& element, Receipt& receipt) {
    for (const XmlAttribute& attribute : element.attributes) {
        if (attribute.name == "OperationType" || attribute.name == "PaymentType") {
            receipt.operationText = attribute.value;
            std::optional<int64_t> type = ParseScaled(attribute.value, 0);
            if (type && *type >= 1 && *type < kOperationCount)
                receipt.operation = static_cast<Operation>(*type);
        } else if (attribute.name == "CashierName") {
            receipt.cashier = attribute.value;
        } else {
            receipt.other.push_back(attribute);
        }
    }
}

void ReadPayments(const XmlElement& element, Receipt& receipt) {
    for (const XmlAttribute& attribute : element.attributes) {
        if (IsPaymentKind(attribute.name))
            receipt.payments.push_back(
                {attribute.name, attribute.value, ParseScaled(attribute.value, kMoneyScale)});
        else
            receipt.other.push_back(attribute);
    }
}

// Positions, text lines and barcodes, in or outside a Positions element.
void ReadLines(const XmlElement& parent, Receipt& receipt) {
    for (const XmlElement& element : parent.children) {
        if (element.name == "FiscalString") {
            receipt.lines.push_back({ReceiptLine::Kind::Position, ReadPosition(element), ""});
        } else if (element.name == "TextString") {
            const std::string* text = element.Attribute("Text");
            receipt.lines.push_back({ReceiptLine::Kind::Text, {}, text ? *text : ""});
        } else if (element.name == "Barcode") {
            receipt.lines.push_back({ReceiptLine::Kind::Barcode, {}, BarcodeText(element)});
        } else if (element.name == "Parameters") {
            ReadParameters(element, receipt);
        } else if (element.name == "Payments") {
            ReadPayments(element, receipt);
        } else if (element.name == "Positions") {
            ReadLines(element, receipt);
        } else {
            AddAsItStands(element, "", receipt.lines);
        }
    }
}

void AddVat(const Position& position, Receipt& receipt) {
    std::optional<int64_t> vat = PositionVat(position);
    if (!vat || position.vatRate.empty()) return;
    for (VatTotal& total : receipt.vat) {
        if (total.rate == position.vatRate) {
            total.amount = SaturatingAdd(total.amount, *vat);
            return;
        }
    }
    receipt.vat.push_back({position.vatRate, *vat});
}

void Sum(Receipt& receipt) {
    for (const ReceiptLine& line : receipt.lines) {
        if (line.kind != ReceiptLine::Kind::Position) continue;
        receipt.hasPositions = true;
        receipt.total = SaturatingAdd(receipt.total, line.position.amount.value_or(0));
        AddVat(line.position, receipt);
    }
    int64_t cash = 0;
    for (const Payment& payment : receipt.payments) {
        int64_t amount = payment.amount.value_or(0);
        receipt.paid = SaturatingAdd(receipt.paid, amount);
        int64_t& kind = payment.kind == "Cash" ? cash : receipt.nonCash;
        kind = SaturatingAdd(kind, amount);
    }
    if (!receipt.hasPositions) receipt.total = receipt.paid;
    if (receipt.paid > receipt.total && cash > 0)
        receipt.change = std::min(cash, receipt.paid - receipt.total);
}

// The rate's percentage and whether it is written as a fraction ("20/120").
std::optional<int64_t> RatePercent(std::string_view rate) {
    size_t slash = rate.find('/');
    std::optional<int64_t> percent = ParseScaled(rate.substr(0, slash), 0);
    if (!percent || *percent < 0 || *percent > 100) return std::nullopt;
    if (slash != std::string_view::npos) {
        std::optional<int64_t> base = ParseScaled(rate.substr(slash + 1), 0);
        if (!base || *base != 100 + *percent) return std::nullopt;
    }
    return percent;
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

std::optional<int64_t> VatFromRate(std::string_view rate, int64_t amount) {
    std::string lower;
    for (char c : rate) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    if (lower == "none") return 0;
    std::optional<int64_t> percent = RatePercent(rate);
    if (!percent) return std::nullopt;
    return DivideRounded(amount * *percent, 100 + *percent);
}

std::optional<int64_t> PositionVat(const Position& position) {
    if (position.vatAmount || !position.amount) return position.vatAmount;
    return VatFromRate(position.vatRate, *position.amount);
}

Receipt ReadReceipt(std::string_view xml) {
    Receipt receipt;
    XmlDocument document = ParseXml(xml);
    receipt.wellFormed = document.wellFormed;
    receipt.xmlError = document.error;
    if (!document.wellFormed) return receipt;
    ReadLines(document.root, receipt);
    Sum(receipt);
    return receipt;
}
