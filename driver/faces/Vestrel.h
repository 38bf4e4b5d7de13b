// The register emulator: the driver class the host creates as "TMyClass", and
// the register's operations that every class's face calls.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../bridge/v8napi.h"
#include "DocumentArchive.h"
#include "OperatorExchange.h"
#include "MarkingSession.h"
#include "RegisterStatus.h"
#include "Rules.h"
#include "StateStore.h"
#include "StorageLife.h"

template <class Face>
struct MethodRow;

class TMyClass : public TV8UserObject {
public:
    TMyClass() = default;
    static TV8UserObject* Create() { return new TMyClass; }
    bool Init() override { return true; }

    // The state file of a register, given its number as decimal text.
    std::u16string GetFileName(std::u16string_view Idn);

    using Handler = bool (TMyClass::*)(PV8Variant, PV8ParamArray, int32_t);
    // Method `Row` of a class's method table as the host calls it: an armed
    // fault, a refusing rule or a refused state file answers with result
    // false, and GetLastError tells why.
    template <class Face, const auto& Table, size_t Row>
    bool Answer(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    // What Answer does for any row.
    bool Run(const MethodRow<TMyClass>& row, PV8Variant RetValue, PV8ParamArray Params,
             int32_t ParamCount);

    bool GetVersion(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetDescription(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetLastError(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool SetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetParameter(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool Open(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool DeviceTest(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetAdditionalActions(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetDataKKT(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetCurrentStatus(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetLineLength(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    // Lets go of the register it served.
    bool Close(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    // Every operation that only reports success.
    bool ReportSuccess(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    // The reports: they change no counter, and only leave a record.
    bool CashInOutcome(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool PrintXReport(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool PrintTextDocument(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool OperationFN(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ReportCurrentStatusOfSettlements(PV8Variant RetValue, PV8ParamArray Params,
                                          int32_t ParamCount);

protected:
    // A class of a later interface revision: its records say which, its
    // numbers run on past 9999, it keeps the shift's opening time and totals,
    // the register's first use, and signs its documents.
    explicit TMyClass(int32_t revision) : revision_(revision) {}

    // What a numbered document came to.
    struct Numbered {
        int32_t shift = 0;
        int32_t document = 0;
        // The shift's receipts and documents, as CloseShift of TMyClass reports them.
        int32_t receipts = 1;
        int32_t documents = 1;
        std::string fiscalSign;
        // The register just after, for a later revision's documents.
        RegisterStatus status;
    };
    Numbered OpenRegisterShift(const V8Variant* Params);
    Numbered CloseRegisterShift(const V8Variant* Params);
    // Advances the document number and records the document, whose package
    // is at `packageAt`.
    Numbered NumberReceipt(const V8Variant* Params, int packageAt, std::string_view kind);
    // What OperationFN does to the storage, with the details it gives.
    struct StorageChange {
        StorageOperation operation;
        const XmlElement& details;
    };
    // A report that the fiscal storage numbers, or one of its operations.
    Numbered NumberReport(const V8Variant* Params, std::string_view kind, FiscalRole role,
                          const StorageChange* change = nullptr);
    // The register that position 0 names, for a report of its state.
    RegisterStatus ReadStatus(const V8Variant& number);
    // The register's state file made where missing; the object's register's number.
    std::u16string OpenObjectRegister();
    // A report's record under the register's lock; true whatever becomes of
    // it, unless the rules refuse cash in or out (`cash`: the amount in
    // position 2, which a later revision keeps in the shift's drawer).
    bool RecordReport(PV8Variant RetValue, PV8ParamArray Params, std::string_view kind,
                      bool cash = false);
    // A record in the object's own register, of a call whose position 0
    // names none.
    void RecordInObjectRegister(std::string_view kind, const V8Variant* Params) noexcept;
    // The marked goods' check of the register that position 0 names: the
    // session, a request (its XML at 1), a poll for the oldest request's
    // result, a confirmation (GUID at 1, type at 2). Each leaves its record.
    void OpenMarking(const V8Variant* Params);
    void CloseMarking(const V8Variant* Params);
    RequestAnswer RequestMarking(const V8Variant* Params);
    ProcessingAnswer PollMarking(const V8Variant* Params);
    void ConfirmMarking(const V8Variant* Params);
    // A text output: in the system's ANSI code page for TMyClass, as 16-bit
    // text for a later revision.
    void PutText(PV8Variant V, std::u16string_view text);

    std::u16string ObjectStateFile();
    // NPP set to the register's number: the one served before is let go.
    void Serve(int32_t number);
    // For a method that does not read the state itself: reads it only to look
    // for a fault on the method being called.
    void FailIfArmedIn(const std::u16string& stateFile);

    int32_t NPP = 0;
    const int32_t revision_ = 0;  // 0: TMyClass
    // The last call's failure, until a call succeeds; code 0 for none.
    int32_t errorCode_ = 0;
    std::u16string errorText_;

private:
    // The state file of the register that a parameter names, or of NPP's.
    std::u16string StateFileOf(const V8Variant& number);
    // The register's number a parameter gives; a later revision reads 8-bit
    // text as 16-bit.
    int32_t RegisterNumberIn(const V8Variant& number) const;
    void Fail(PV8Variant RetValue, PV8ParamArray Params, int descriptionAt, int32_t code,
              std::u16string text);
    // The record of a call that failed as the last error says: in the archive
    // of NPP's register or of position 0's. A record that cannot be kept
    // fails nothing more.
    void RecordRefusal(const V8Variant* Params, bool byObject,
                       std::optional<Rule> rule = std::nullopt) noexcept;
    // Records a document of the state's register, marked with the revision.
    void Record(StateFile& state, ArchiveEntry entry, const V8Variant* Params);
    // Counters run from 1 to 9999 and start again at 1 in TMyClass; in a
    // later revision they run on, up to the 32-bit limit.
    int32_t Next(int32_t value) const;
    // Saves the state of a numbered document and records it; a later
    // revision first keeps the register's first use, does the storage's
    // change, signs the document and keeps it in the operator's exchange,
    // and takes the register's status after.
    void Keep(StateFile& state, const V8Variant* Params, std::string_view kind, Numbered& made,
              int64_t total, FiscalRole role = FiscalRole::Document,
              const StorageChange* change = nullptr);
    // A later revision keeps the register's first use.
    void TouchRegister(StateFile& state);
    // A later revision's storage may refuse the call.
    void RefuseByStorageOf(const StateFile& state, StorageUse use) const;
    // Before a document of the shift: an armed fault, the storage, then the
    // shift's rules may refuse it. Gives the rules it was judged under.
    RuleSet Admit(StateFile& state, StorageUse storage, ShiftUse shift);
    // A step of the marking check under the register's lock, saved and
    // recorded as `kind` with the members the step gives, unless it gives none.
    void MarkingStep(const V8Variant* Params, std::string_view kind,
                     const std::function<std::optional<std::string>(StateFile&)>& step);

    std::u16string FilePath;
    // The register served, its lock file open between calls.
    HeldRegister held_;
    // The English name of the method being called, which a fault names.
    std::string_view calling_;
    // The names of its inputs, as its records keep them.
    std::span<const std::string_view> inputs_;
};

struct DriverMethodName {
    std::string_view name;
    std::u16string_view localized;
};
// The methods a fault can be armed on, in TMyClass's table's order.
std::vector<DriverMethodName> ArmableMethods();

// Registers TMyClass with its 23 methods, then TMyClass3 and TMyClass4.
void RegisterVestrel(TClassRegList& classes);
