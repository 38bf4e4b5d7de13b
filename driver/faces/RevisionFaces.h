// The classes of interface revisions 3.x and 4.x, TMyClass3 and TMyClass4:
// their forms of the methods over the register's operations, every text out
// as 16-bit text and the documents as XML.
#pragma once

#include "Vestrel.h"

class TRevisionFace : public TMyClass {
public:
    bool GetInterfaceRevision(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetVersion(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetDescription(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetLastError(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool DeviceTest(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetAdditionalActions(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool DoAdditionalAction(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetDataKKT(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool OperationFN(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetCurrentStatus(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    // The correction's package at position 1 (3.x) or 2 (4.x, after Electronically).
    template <int PackageAt>
    bool ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool CashInOutcome(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool PrintXReport(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool PrintCheckCopy(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ReportCurrentStatusOfSettlements(PV8Variant RetValue, PV8ParamArray Params,
                                          int32_t ParamCount);
    bool OpenSessionRegistrationKM(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool CloseSessionRegistrationKM(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool RequestKM(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool GetProcessingKMResult(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ConfirmKM(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);

protected:
    using TMyClass::TMyClass;

private:
    // The document of the output at `at` after a numbered receipt.
    bool MakeReceipt(PV8Variant RetValue, PV8ParamArray Params, int packageAt,
                     std::string_view kind);
};

class TMyClass3 : public TRevisionFace {
public:
    static TV8UserObject* Create() { return new TMyClass3; }
    TMyClass3() : TRevisionFace(3004) {}
};

class TMyClass4 : public TRevisionFace {
public:
    static TV8UserObject* Create() { return new TMyClass4; }
    TMyClass4() : TRevisionFace(4005) {}

    bool GetLocalizationPattern(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool SetLocalization(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool EquipmentParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool ConnectEquipment(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool EquipmentTest(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool EquipmentAutoSetup(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
    bool SetApplicationInformation(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount);
};

// Registers TMyClass3 and TMyClass4 with their tables.
void RegisterRevisionFaces(TClassRegList& classes);
// Adds the methods of TMyClass4 (which has every method of TMyClass3) that a
// fault can be armed on, those not named yet, in its table's order.
void AddRevisionArmable(std::vector<DriverMethodName>& names);
