// The register emulator: the driver class the host creates as "TMyClass".
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../bridge/v8napi.h"

class TMyClass : public TV8UserObject {
public:
    static TV8UserObject* Create() { return new TMyClass; }
    bool Init() override { return true; }

    // The state file of a register, given its number as decimal text.
    std::u16string GetFileName(std::u16string_view Idn);

    // Method `Row` of the table as the host calls it: an armed fault or a
    // refused state file answers with result false, and GetLastError tells why.
    template <size_t Row>
    bool Answer(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);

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
    // Close and every operation that only reports success.
    bool ReportSuccess(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    // The reports: they change no counter, and only leave a record.
    bool CashInOutcome(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool PrintXReport(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool PrintTextDocument(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool OperationFN(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ReportCurrentStatusOfSettlements(PV8Variant RetValue, PV8ParamArray Params,
                                          int32_t ParamCount);

private:
    // The state file of the register that a parameter names, or of NPP's.
    std::u16string StateFileOf(const V8Variant& number);
    std::u16string ObjectStateFile();
    // For a method that does not read the state itself: reads it only to look
    // for a fault on the method being called.
    void FailIfArmedIn(const std::u16string& stateFile);
    void Fail(PV8Variant RetValue, PV8ParamArray Params, int descriptionAt, int32_t code,
              std::u16string text);
    // The record of a call that failed as the last error says: in the archive
    // of NPP's register or of position 0's. A record that cannot be kept
    // fails nothing more.
    void RecordRefusal(const V8Variant* Params, bool byObject) noexcept;
    // ProcessCheck and ProcessCorrectionCheck: advances the document number,
    // records the document and hands out the receipt's four outputs from the
    // given position on; the package comes just before them.
    bool NumberReceipt(PV8Variant RetValue, PV8ParamArray Params, int firstOutput,
                       std::string_view kind);
    // A report's record under the register's lock; true whatever becomes of
    // it, unless the shift's rules refuse a report that needs the shift.
    bool RecordReport(PV8Variant RetValue, PV8ParamArray Params, std::string_view kind,
                      bool inShift = false);

    int32_t NPP = 0;
    std::u16string FilePath;
    // The English name of the method being called, which a fault names.
    std::string_view calling_;
    // The names of its inputs, as its records keep them.
    std::span<const std::string_view> inputs_;
    // The last call's failure, until a call succeeds; code 0 for none.
    int32_t errorCode_ = 0;
    std::u16string errorText_;
};

struct DriverMethodName {
    std::string_view name;
    std::u16string_view localized;
};
// The methods a fault can be armed on, in the table's order.
std::vector<DriverMethodName> ArmableMethods();

// Registers TMyClass with its 23 methods.
void RegisterVestrel(TClassRegList& classes);
