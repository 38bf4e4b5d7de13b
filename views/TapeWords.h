// The words of the tape: Russian as a Russian register prints its documents,
// or English (tape --lang en). Codes are the ones the documents carry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum class TapeLanguage { Russian, English };

// A word of the tape in both its languages.
struct WordPair {
    std::string_view russian, english;
    constexpr std::string_view In(TapeLanguage language) const {
        return language == TapeLanguage::Russian ? russian : english;
    }
};

enum class TapeWord {
    Receipt, CorrectionReceipt, Total, Change, Cashier, Inn, Address, Place, Shift, ReceiptInShift,
    Document, FiscalSign, StorageNumber, RegistrationNumber, SerialNumber, TaxServiceSite,
    TaxSystem, BuyerEmail, BuyerPhone, Buyer, BuyerInn, Basis, CorrectionSelf, CorrectionOrdered,
    ShiftOpened, ShiftClosed, XReport, SettlementsReport, CashIn, CashOut, Refused, Reason,
    TextDocument, StorageOperation, Amount, ReceiptsInShift, DocumentsInShift, Unreadable,
    NoName, Electronically, ShiftSoFar, CashInCount, CashOutCount, Findings, NoShift,
    StillOpen, CashInRegister, CashierInn, ErrorCode, OperationCode, Received, PaidOut,
    CorrectionOf, Quantity, Discount, MarkedValid, MarkedNotValid, MarkedNotChecked,
    MarkingValid, MarkingInvalid, MarkingStatus, MarkingOffline, MarkingNotRequested,
    MarkingNotConfirmed, CheckCopy, Application,
};

std::string_view Word(TapeWord word, TapeLanguage language);

// "ПРИХОД", "ВОЗВРАТ ПРИХОДА", "РАСХОД", "ВОЗВРАТ РАСХОДА" for 1 to 4; empty otherwise.
std::string_view OperationWord(int64_t operation, TapeLanguage language);

// A payment by the attribute that carries it (Cash, ElectronicPayment,
// AdvancePayment, ...): "НАЛИЧНЫМИ", "БЕЗНАЛИЧНЫМИ", ...; empty for a name not known here.
std::string_view PaymentWord(std::string_view kind, TapeLanguage language);

// A position's VAT by its rate as written ("20", "20/120", "none"): "НДС 20%",
// "НДС 20/120", "БЕЗ НДС"; a rate not known here is shown as written.
std::string VatWord(std::string_view rate, TapeLanguage language);

// The receipt's VAT total of a rate: "СУММА НДС 20%", "СУММА БЕЗ НДС", ...
std::string VatTotalWord(std::string_view rate, TapeLanguage language);

// "СНО: ОСН", "СНО: УСН доход", ... by TaxVariant 0 to 5; empty otherwise.
std::string TaxSystemWord(int64_t taxVariant, TapeLanguage language);

// The method of payment of a position (1 to 7: "ПРЕДОПЛАТА 100%" ... "ОПЛАТА
// КРЕДИТА") and its subject (1 to 33: "ТОВАР", "УСЛУГА", ...); empty otherwise.
std::string_view PaymentMethodWord(int64_t method, TapeLanguage language);
std::string_view SubjectWord(int64_t subject, TapeLanguage language);
