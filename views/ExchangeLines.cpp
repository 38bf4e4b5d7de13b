/*
 * Turns what one archive record holds of the operator exchange and the fiscal storage into centred
 * lines and two-column rows, handed to the caller's tape lines. Fixed phrases are Russian and
 * English pairs, and the language is picked only as a line is written. Nothing is kept between
 * calls, so the order of the calls is the order on the slip.
 */
#include "ExchangeLines.h"

#include <string>

namespace {

struct Said {
    std::string_view russian, english;
    std::string_view In(TapeLanguage language) const {
        return language == TapeLanguage::Russian ? russian : english;
    }
};

struct Warning {
    std::string_view name;
    Said said;
};
constexpr Warning kWarnings[] = {
    {"OperatorLate", {"ПРЕВЫШЕНО ВРЕМЯ ОЖИДАНИЯ ОТВЕТА ОФД", "OPERATOR'S ANSWER OVERDUE"}},
    {"FNError", {"НЕОБХОДИМА СРОЧНАЯ ЗАМЕНА ФН", "FISCAL STORAGE TO BE REPLACED AT ONCE"}},
    {"FNOverflow", {"ПЕРЕПОЛНЕНИЕ ПАМЯТИ ФН", "FISCAL STORAGE MEMORY NEARLY FULL"}},
    {"FNFail", {"ИСЧЕРПАНИЕ РЕСУРСА ФН", "FISCAL STORAGE RESOURCE EXHAUSTED"}},
};

// The place in this table is the OperationType less one: "2" finds the second title. Reordering
// the rows would change which report gets which title.
constexpr Said kStorageReports[] = {
    {"ОТЧЕТ О РЕГИСТРАЦИИ", "REGISTRATION REPORT"},
    {"ОТЧЕТ ОБ ИЗМЕНЕНИИ ПАРАМЕТРОВ РЕГИСТРАЦИИ", "REGISTRATION CHANGE REPORT"},
    {"ОТЧЕТ О ЗАКРЫТИИ ФН", "FISCAL STORAGE CLOSING REPORT"},
};

constexpr Said kUnsent{"НЕПЕРЕДАННЫХ ФД", "DOCUMENTS NOT SENT"};
constexpr Said kFirstUnsent{"ПЕРВЫЙ НЕПЕРЕДАННЫЙ ФД №", "FIRST NOT SENT #"};
constexpr Said kFirstUnsentDate{"ДАТА ПЕРВОГО НЕПЕРЕДАННОГО", "FIRST NOT SENT ON"};
constexpr Said kWaiting{"ОЖИДАЕТ ПОДТВЕРЖДЕНИЯ ОФД", "WAITS FOR THE OPERATOR'S CONFIRMATION"};
constexpr Said kConfirmation{"ПОДТВЕРЖДЕНИЕ ОФД", "OPERATOR'S CONFIRMATION"};
constexpr Said kConfirmed{"ФД №", "DOCUMENT #"};
constexpr Said kOperatorSign{"ФПО", "OPERATOR'S SIGN"};

}  // namespace

void WarningLines(const ArchiveRecord& record, TapeLanguage language, TapeLines& lines) {
    for (const std::string& name : record.warnings) {
        const Warning* known = nullptr;
        for (const Warning& warning : kWarnings)
            if (warning.name == name) known = &warning;
        // A warning the table does not hold is printed under its own name, in either language, so
        // that it is not lost.
        Centered(known ? known->said.In(language) : std::string_view(name), lines);
    }
}

void BacklogLines(const ArchiveRecord& record, TapeLanguage language, std::string_view firstTime,
                  TapeLines& lines) {
    // Without a count nothing is printed; a count of zero prints its own row and stops, there
    // being no first unsent document to show.
    if (!record.backlogCount) return;
    Columns(kUnsent.In(language), std::to_string(*record.backlogCount), lines);
    if (*record.backlogCount == 0) return;
    if (record.backlogFirstNumber)
        Columns(kFirstUnsent.In(language), std::to_string(*record.backlogFirstNumber), lines);
    Columns(kFirstUnsentDate.In(language), firstTime, lines);
}

void WaitingLine(const ArchiveRecord& record, TapeLanguage language, TapeLines& lines) {
    if (record.waitsForOperator) Centered(kWaiting.In(language), lines);
}

void ConfirmationLines(const ArchiveRecord& record, TapeLanguage language, TapeLines& lines) {
    Centered(kConfirmation.In(language), lines);
    // A record that confirms no document prints 0 as the number.
    Columns(std::string(kConfirmed.In(language)) + " " + std::to_string(record.confirms.value_or(0)),
            std::string(kOperatorSign.In(language)) + " " + record.operatorSign, lines);
}

std::optional<std::string_view> StorageReportTitle(const ArchiveRecord& record,
                                                   TapeLanguage language) {
    const JsonValue* type = record.input.Member("OperationType");
    if (!record.document || !type) return std::nullopt;
    // Compared as text, so "01" gets no title although "1" does.
    for (size_t i = 0; i < std::size(kStorageReports); ++i)
        if (type->text == std::to_string(i + 1)) return kStorageReports[i].In(language);
    return std::nullopt;
}
