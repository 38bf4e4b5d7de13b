// The driver's fixed answers, as the host receives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "EncodedText.h"

namespace fixed_text {

// VESTREL_VERSION comes from the build, which also stamps it into the DLLs.
inline constexpr std::string_view kVersion = FIXED_TEXT(VESTREL_VERSION);
inline constexpr std::string_view kDriverName = FIXED_TEXT("Драйвер Vestrel");
inline constexpr std::string_view kDriverDescription =
    FIXED_TEXT("Драйвер Vestrel версии " VESTREL_VERSION);
inline constexpr std::string_view kEquipmentKind = FIXED_TEXT("ККТ");
inline constexpr int kInterfaceRevision = 2004;
// Written once, for TMyClass's 8-bit answers and the later revisions' 16-bit ones.
#define VESTREL_NO_ERRORS "Нет ошибок"
#define VESTREL_DEVICE_TEST_MESSAGE "Устройство работает в штатном режиме, полет нормальный."
inline constexpr std::string_view kNoErrors = FIXED_TEXT(VESTREL_NO_ERRORS);
inline constexpr std::u16string_view kNoErrorsWide = u"" VESTREL_NO_ERRORS;
inline constexpr std::string_view kDeviceTestMessage = FIXED_TEXT(VESTREL_DEVICE_TEST_MESSAGE);
inline constexpr std::u16string_view kDeviceTestMessageWide = u"" VESTREL_DEVICE_TEST_MESSAGE;
inline constexpr int kLineLength = 48;

// The one setting, as SetParameter and GetParameter name it.
inline constexpr std::string_view kSettingNPP = "NPP";

// Held as 16-bit text: it goes out in the system's ANSI code page.
inline constexpr std::u16string_view kSettingsDocument =
    u"<?xml version=\"1.0\" encoding=\"UTF-8\" ?>"
    u"<Settings><Page Caption=\"Параметры\"><Group Caption=\"Параметры подключения\">"
    u"<Parameter Name=\"NPP\" Caption=\"Порядковый номер кассы\" TypeValue=\"Number\""
    u" DefaultValue=\"1\"/></Group></Page></Settings>";

// The tax service's web site, carried by the register data and every receipt.
#define VESTREL_TAX_SERVICE_SITE "www.nalog.gov.ru"
inline constexpr std::string_view kTaxServiceSite = FIXED_TEXT(VESTREL_TAX_SERVICE_SITE);

inline constexpr std::string_view kRegisterDataDocument = FIXED_TEXT(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Parameters\r\n"
    "KKTNumber=\"001\"\r\n"
    "KKTSerialNumber=\"001\"\r\n"
    "Fiscal=\"true\"\r\n"
    "FFDVersionFN=\"1.1\"\r\n"
    "FFDVersionKKT=\"1.1\"\r\n"
    "FNSerialNumber=\"001\"\r\n"
    "DocumentNumber=\"001\"\r\n"
    "DateTime=\"2018-01-01T09:00:00\"\r\n"
    "OrganizationName=\"Моя организация\"\r\n"
    "VATIN=\"0010010010\"\r\n"
    "AddressSettle=\"г. Лондон, Стадион Уэмбли, правые ворота\"\r\n"
    "PlaceSettle=\"г. Лондон, Стадион Уэмбли, правые ворота\"\r\n"
    "TaxVariant=\"0\"\r\n"
    "OfflineMode=\"false\"\r\n"
    "DataEncryption=\"true\"\r\n"
    "ServiceSign=\"true\"\r\n"
    "SaleExcisableGoods=\"true\"\r\n"
    "SignOfGambling=\"true\"\r\n"
    "SignOfLottery=\"true\"\r\n"
    "SignOfAgent=\"\"\r\n"
    "BSOSing=\"false\"\r\n"
    "CalcOnlineSign=\"false\"\r\n"
    "PrinterAutomatic=\"false\"\r\n"
    "AutomaticMode=\"false\"\r\n"
    "AutomaticNumber=\"false\"\r\n"
    "OFDOrganizationName=\"ОФД для ВСЕХ\"\r\n"
    "OFDVATIN=\"0010010011\"\r\n"
    "FNSWebSite=\"" VESTREL_TAX_SERVICE_SITE "\"\r\n"
    "SenderEmail=\"\"\r\n"
    "/>");

inline constexpr std::string_view kFiscalSign = FIXED_TEXT("00010101");

inline constexpr std::string_view kShiftOpenedDocument = FIXED_TEXT(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OutputParameters><Parameters"
    " UrgentReplacementFN=\"false\" MemoryOverflowFN=\"false\""
    " ResourcesExhaustionFN=\"false\"/> </OutputParameters>");

// CloseShift's output: what the shift held, or 1 and 1 when it is not counted.
inline std::string ShiftClosedDocument(int32_t receipts, int32_t documents) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><OutputParameters><Parameters"
           " NumberOfChecks=\"" + std::to_string(receipts) + "\" NumberOfDocuments=\"" +
           std::to_string(documents) + "\" BacklogDocumentsCounter=\"0\"/></OutputParameters>";
}

inline constexpr std::string_view kStatusDocument = FIXED_TEXT(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><StatusParameters><Parameters"
    " BacklogDocumentsCounter=\"0\"/></StatusParameters>");

}  // namespace fixed_text

// What GetLastError returns: 0 with "Нет ошибок" after a call that succeeded,
// else the kind of the last call's failure, with its text.
namespace error_code {
inline constexpr int32_t kNone = 0;
inline constexpr int32_t kArmedFault = 1;   // the text armed in section FAULTS
inline constexpr int32_t kStateRefused = 2;  // "Unable to write to <path>"
// Refused by a rule of section RULES.
inline constexpr int32_t kShiftOpen = 3;
inline constexpr int32_t kNoShift = 4;
inline constexpr int32_t kShiftTooLong = 5;
inline constexpr int32_t kReceiptRejected = 6;
inline constexpr int32_t kCashShort = 7;
// Refused by the fiscal storage of a 3.x or 4.x class, whatever the rules say.
inline constexpr int32_t kOperatorBlocked = 10;
inline constexpr int32_t kStorageExpired = 11;
inline constexpr int32_t kStorageClosed = 12;
// Refused by a 3.x or 4.x class whatever the rules say: a document given that
// is not well-formed XML, or a receipt without a position.
inline constexpr int32_t kUnreadableDocument = 13;
// A method of the interface that this register does not carry out.
inline constexpr int32_t kNotSupported = 14;
// A 3.x or 4.x class at the last number a counter holds.
inline constexpr int32_t kNumbersExhausted = 15;
// Refused by the rule MarkingCheck.
inline constexpr int32_t kNoMarkingSession = 8;
inline constexpr int32_t kMarkingUnchecked = 9;
}  // namespace error_code

// The rules' texts, held as 16-bit text as a fault's is.
namespace refusal_text {
inline constexpr std::u16string_view kShiftOpen = u"Смена уже открыта";
inline constexpr std::u16string_view kNoShift = u"Смена не открыта";
inline constexpr std::u16string_view kShiftTooLong = u"Смена превысила 24 часа";
// Followed by the receipt's first finding.
inline constexpr std::u16string_view kReceiptRejected = u"Чек не принят: ";
inline constexpr std::u16string_view kCashShort = u"Недостаточно наличных в кассе";
inline constexpr std::u16string_view kOperatorBlocked = u"ФН заблокирован: нет подтверждения ОФД 30 дней";
inline constexpr std::u16string_view kStorageExpired = u"Срок действия ФН истек";
inline constexpr std::u16string_view kStorageClosed = u"ФН закрыт";
// Followed by the parameter's name and why it does not read.
inline constexpr std::u16string_view kUnreadableDocument = u"Документ не является корректным XML: ";
inline constexpr std::u16string_view kNoPositions = u"В чеке нет ни одной позиции";
inline constexpr std::u16string_view kNotSupported = u"Метод не поддерживается: ";
inline constexpr std::u16string_view kNumbersExhausted = u"Номера документов исчерпаны";
inline constexpr std::u16string_view kNoMarkingSession = u"Сессия регистрации КМ не открыта";
// Followed by the position.
inline constexpr std::u16string_view kMarkingUnchecked = u"Код маркировки не проверен: ";
inline constexpr std::u16string_view kMarkingRejected = u"Код маркировки не прошел проверку: ";
}  // namespace refusal_text
