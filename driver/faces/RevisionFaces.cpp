// TMyClass3 and TMyClass4: their method tables and the 3.x and 4.x forms of
// the methods, over the register's operations.
#include "RevisionFaces.h"

#include <array>

#include "../platform/unicode.h"
#include "../receipts/Xml.h"
#include "DocumentChecks.h"
#include "MethodTable.h"
#include "RevisionDocuments.h"

namespace {

// The rows keep only spans over these arrays, so the arrays must outlive the tables; at namespace
// scope they do.
constexpr std::string_view kParametersInput[] = {"InputParameters"};
constexpr std::string_view kReceiptInputs[] = {"Electronically", "CheckPackage"};
constexpr std::string_view kCorrectionInputs[] = {"CheckPackage"};
constexpr std::string_view kTextInputs[] = {"DocumentPackage"};
constexpr std::string_view kCashInputs[] = {"InputParameters", "Amount"};
constexpr std::string_view kOperationInputs[] = {"OperationType", "ParametersFiscal"};
constexpr std::string_view kCopyInputs[] = {"CheckNumber"};
constexpr std::string_view kApplicationInputs[] = {"XMLApplicationParameters"};
constexpr std::string_view kRequestInputs[] = {"RequestKM"};
constexpr std::string_view kConfirmInputs[] = {"GUID", "ConfirmationType"};

using enum FaultSource;

// The rows both classes share, TMyClass's handlers where the answer is the same.
template <class Face>
constexpr auto SharedRows() {
    // Each &Face::Name finds TRevisionFace's method or, where that declares none, TMyClass's, as
    // for SetParameter, Close or GetLineLength. A row's place is the method's number, and a
    // class's own rows come after these, so a row inserted here shifts the numbers of what follows
    // in both classes. Rows that name no fault source keep None and cannot have a fault armed on
    // them.
    return std::to_array<MethodRow<Face>>({
        {"GetInterfaceRevision", u"ПолучитьРевизиюИнтерфейса", &Face::GetInterfaceRevision, 0},
        {"GetVersion", u"ПолучитьНомерВерсии", &Face::GetVersion, 0},
        {"GetDescription", u"ПолучитьОписание", &Face::GetDescription, 1},
        {"GetLastError", u"ОписаниеОшибки", &Face::GetLastError, 1},
        {"GetParameters", u"ПолучитьПараметры", &Face::GetParameters, 1},
        {"SetParameter", u"УстановитьПараметр", &Face::SetParameter, 2},
        {"GetParameter", u"ПолучитьПараметр", &Face::GetParameter, 1},
        {"Open", u"Подключить", &Face::Open, 1, ObjectRegister},
        {"Close", u"Отключить", &Face::Close, 1},
        {"DeviceTest", u"ТестУстройства", &Face::DeviceTest, 2, ObjectRegister, 0},
        {"GetAdditionalActions", u"ПолучитьДополнительныеДействия", &Face::GetAdditionalActions, 1},
        {"DoAdditionalAction", u"ВыполнитьДополнительноеДействие", &Face::DoAdditionalAction, 1,
         ObjectRegister},
        {"GetDataKKT", u"ПолучитьПараметрыККТ", &Face::GetDataKKT, 2, OwnState},
        {"OperationFN", u"ОперацияФН", &Face::OperationFN, 3, ParameterRegister, -1,
         kOperationInputs},
        {"OpenShift", u"ОткрытьСмену", &Face::OpenShift, 3, OwnState, -1, kParametersInput},
        {"CloseShift", u"ЗакрытьСмену", &Face::CloseShift, 3, OwnState, -1, kParametersInput},
        {"ProcessCheck", u"СформироватьЧек", &Face::ProcessCheck, 4, OwnState, -1, kReceiptInputs},
        {"PrintTextDocument", u"НапечататьТекстовыйДокумент", &Face::PrintTextDocument, 2,
         ParameterRegister, -1, kTextInputs},
        {"CashInOutcome", u"НапечататьЧекВнесенияВыемки", &Face::CashInOutcome, 3,
         ParameterRegister, -1, kCashInputs},
        {"PrintXReport", u"НапечататьОтчетБезГашения", &Face::PrintXReport, 2, ParameterRegister,
         -1, kParametersInput},
        {"PrintCheckCopy", u"НапечататьКопиюЧека", &Face::PrintCheckCopy, 2, ParameterRegister, -1,
         kCopyInputs},
        {"GetCurrentStatus", u"ПолучитьТекущееСостояние", &Face::GetCurrentStatus, 3, OwnState},
        {"ReportCurrentStatusOfSettlements", u"ОтчетОТекущемСостоянииРасчетов",
         &Face::ReportCurrentStatusOfSettlements, 3, ParameterRegister, -1, kParametersInput},
        {"OpenCashDrawer", u"ОткрытьДенежныйЯщик", &Face::ReportSuccess, 1, ParameterRegister},
        {"GetLineLength", u"ПолучитьШиринуСтроки", &Face::GetLineLength, 2},
        {"OpenSessionRegistrationKM", u"ОткрытьСессиюРегистрацииКМ",
         &Face::OpenSessionRegistrationKM, 1, OwnState},
        {"CloseSessionRegistrationKM", u"ЗакрытьСессиюРегистрацииКМ",
         &Face::CloseSessionRegistrationKM, 1, OwnState},
        {"RequestKM", u"ЗапросКМ", &Face::RequestKM, 3, OwnState, -1, kRequestInputs},
        {"GetProcessingKMResult", u"ПолучитьРезультатыЗапросаКМ", &Face::GetProcessingKMResult, 3,
         OwnState},
        {"ConfirmKM", u"ПодтвердитьКМ", &Face::ConfirmKM, 3, OwnState, -1, kConfirmInputs},
    });
}

// A class's table: the shared rows, then its own.
template <class Face, size_t N>
constexpr auto Table(const MethodRow<Face> (&own)[N]) {
    // This must be constexpr because its size is used as a template argument on the next line.
    constexpr auto shared = SharedRows<Face>();
    std::array<MethodRow<Face>, shared.size() + N> rows{};
    for (size_t i = 0; i < shared.size(); ++i) rows[i] = shared[i];
    // The own rows go behind the shared ones: with 30 shared rows, own[0] lands at index 30.
    for (size_t i = 0; i < N; ++i) rows[shared.size() + i] = own[i];
    return rows;
}

// The 3.x correction has its package at position 1 and its output at 2, hence three parameters and
// PackageAt 1.
constexpr auto kMethods3 = Table<TMyClass3>({
    {"ProcessCorrectionCheck", u"СформироватьЧекКоррекции",
     &TMyClass3::ProcessCorrectionCheck<1>, 3, OwnState, -1, kCorrectionInputs},
});

// The 4.x correction has Electronically at position 1, so the package moves to 2 and the output to
// 3. DisconnectEquipment is the inherited Close under a second name. ConnectEquipment is marked
// ConnectedRegister because its position 0 is an output and the register is known only once the
// settings have been read.
constexpr auto kMethods4 = Table<TMyClass4>({
    {"ProcessCorrectionCheck", u"СформироватьЧекКоррекции",
     &TMyClass4::ProcessCorrectionCheck<2>, 4, OwnState, -1, kReceiptInputs},
    {"GetLocalizationPattern", u"ПолучитьШаблонЛокализации", &TMyClass4::GetLocalizationPattern,
     1},
    {"SetLocalization", u"УстановитьЛокализацию", &TMyClass4::SetLocalization, 2, ObjectRegister},
    {"EquipmentParameters", u"ПараметрыОборудования", &TMyClass4::EquipmentParameters, 2},
    {"ConnectEquipment", u"ПодключитьОборудование", &TMyClass4::ConnectEquipment, 3,
     ConnectedRegister},
    {"DisconnectEquipment", u"ОтключитьОборудование", &TMyClass4::Close, 1},
    {"EquipmentTest", u"ТестОборудования", &TMyClass4::EquipmentTest, 4, ObjectRegister, 2},
    {"EquipmentAutoSetup", u"АвтонастройкаОборудования", &TMyClass4::EquipmentAutoSetup, 5,
     ObjectRegister},
    {"SetApplicationInformation", u"УстановитьИнформациюПриложения",
     &TMyClass4::SetApplicationInformation, 1, ObjectRegister, -1, kApplicationInputs},
});

std::u16string Wide(std::string_view utf8) { return Utf8ToUtf16(utf8); }

// The register's number that connection settings give: an element named NPP
// with a Value, or an attribute NPP, wherever in the document; else none.
std::optional<int32_t> NumberIn(const XmlElement& element) {
    // The element itself is tried before its children, and the first number found wins. A
    // Parameter with Name "NPP" and Value "3" gives 3. A value that does not parse does not end
    // the search: the NPP attribute is tried next, then the children in document order.
    const std::string* name = element.Attribute("Name");
    const std::string* value = element.Attribute("Value");
    const std::string* npp = element.Attribute("NPP");
    int32_t number = 0;
    if (name && *name == "NPP" && value && V8TryStrToInt(Wide(*value), number)) return number;
    if (npp && V8TryStrToInt(Wide(*npp), number)) return number;
    for (const XmlElement& child : element.children)
        if (std::optional<int32_t> found = NumberIn(child)) return found;
    return std::nullopt;
}

// Settings that are not well-formed XML, or that name no register, mean register 1 and are not
// refused here. Callers that want to refuse unreadable settings call RefuseUnreadable first.
int32_t RegisterNumberOf(const V8Variant& settings) {
    XmlDocument xml = ParseXml(DocumentText(settings));
    if (!xml.wellFormed) return 1;
    return NumberIn(xml.root).value_or(1);
}

}  // namespace

void RegisterRevisionFaces(TClassRegList& classes) {
    RegisterFace<TMyClass3, kMethods3>(classes, u"TMyClass3");
    RegisterFace<TMyClass4, kMethods4>(classes, u"TMyClass4");
}

void AddRevisionArmable(std::vector<DriverMethodName>& names) { AddArmable(kMethods4, names); }

// The number set by the constructor, 3004 or 4005. The same field decides which 4.x parts the
// documents get and makes Fail write its text as 16-bit.
bool TRevisionFace::GetInterfaceRevision(PV8Variant RetValue, PV8ParamArray, int32_t) {
    V8SetInt(RetValue, revision_);
    return true;
}

bool TRevisionFace::GetVersion(PV8Variant RetValue, PV8ParamArray, int32_t) {
    // The empty u"" literal makes the joined version literal a 16-bit one.
    PutText(RetValue, u"" VESTREL_VERSION);
    return true;
}

bool TRevisionFace::GetDescription(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], Wide(DriverDescriptionXml(revision_)));
    V8SetBool(RetValue, true);
    return true;
}

// Reports what the previous call left in errorCode_ and errorText_. Run does not clear them after
// this method, so asking twice gives the same answer. RetValue is the code itself, not a success
// flag.
bool TRevisionFace::GetLastError(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], errorCode_ == error_code::kNone ? fixed_text::kNoErrorsWide : errorText_);
    V8SetInt(RetValue, errorCode_);
    return true;
}

bool TRevisionFace::GetParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], fixed_text::kSettingsDocument);
    V8SetBool(RetValue, true);
    return true;
}

// Position 0 is also the row's descriptionAt, so a fault armed on this method puts its text where
// the success message would stand.
bool TRevisionFace::DeviceTest(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], fixed_text::kDeviceTestMessageWide);
    PutText(&Params[1], u"");
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::GetAdditionalActions(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], u"");
    V8SetBool(RetValue, true);
    return true;
}

// Throwing leaves the answer to Run, which sets RetValue to false, keeps the code and text for
// GetLastError and records the refusal.
bool TRevisionFace::DoAdditionalAction(PV8Variant, PV8ParamArray Params, int32_t) {
    // The register offers no additional action, so none can be done.
    throw RuleRefused(error_code::kNotSupported, std::u16string(refusal_text::kNotSupported) +
                                                     Wide(DocumentText(Params[0])));
}

bool TRevisionFace::OpenSessionRegistrationKM(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    OpenMarking(Params);
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::CloseSessionRegistrationKM(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    CloseMarking(Params);
    V8SetBool(RetValue, true);
    return true;
}

// RequestMarking finishes before anything is written, so a request it refuses by throwing leaves
// the output at position 2 as it was.
bool TRevisionFace::RequestKM(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[2], Wide(RequestResultXml(RequestMarking(Params))));
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::GetProcessingKMResult(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // One poll feeds both outputs, so the document and the status at position 2 describe the same
    // answer.
    ProcessingAnswer answer = PollMarking(Params);
    PutText(&Params[1], Wide(ProcessingResultXml(answer)));
    V8SetInt(&Params[2], answer.requestStatus);
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::ConfirmKM(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    ConfirmMarking(Params);
    V8SetBool(RetValue, true);
    return true;
}

// Run makes no fault check for this row, as its source is OwnState; that is left to the state read
// here for position 0's register.
bool TRevisionFace::GetDataKKT(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[1], Wide(TableParametersKktXml(ReadStatus(Params[0]), revision_)));
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::OperationFN(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // This comes before the operation is numbered or recorded, so a document refused here leaves
    // no trace of a completed operation.
    RefuseUnreadable(Params[2], "ParametersFiscal");
    int32_t type = V8ReadInt(Params[1]);
    // The operation may arrive as a number or as text, so a narrow or wide string such as "2" is
    // parsed as well.
    if (V8TypeOf(Params[1]) == VTYPE_PSTR || V8TypeOf(Params[1]) == VTYPE_PWSTR)
        V8TryStrToInt(Wide(DocumentText(Params[1])), type);
    // Other operations change nothing a register keeps: only their record.
    if (type < 1 || type > 3) return RecordReport(RetValue, Params, "fn-operation");
    XmlDocument details = ParseXml(DocumentText(Params[2]));
    // The check above keeps the cast to values 1 to 3. details lives until NumberReport has
    // returned, which holds even if the change only refers to its root.
    StorageChange change{static_cast<StorageOperation>(type), details.root};
    NumberReport(Params, "fn-operation", FiscalRole::Document, &change);
    V8SetBool(RetValue, true);
    return true;
}

// The document is built from the status that the operation itself returns, not from a second read,
// so it matches the shift just opened. No sign is passed, and so the document has no FiscalSign.
bool TRevisionFace::OpenShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "InputParameters");
    PutText(&Params[2], Wide(OutputParametersXml(OpenRegisterShift(Params).status)));
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::CloseShift(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "InputParameters");
    PutText(&Params[2], Wide(OutputParametersXml(CloseRegisterShift(Params).status)));
    V8SetBool(RetValue, true);
    return true;
}

// Gives the same document as the shift methods, but from a plain read of position 0's register.
bool TRevisionFace::GetCurrentStatus(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "InputParameters");
    PutText(&Params[2], Wide(OutputParametersXml(ReadStatus(Params[0]))));
    V8SetBool(RetValue, true);
    return true;
}

// The output always stands right behind the package. ProcessCheck passes 2 and is answered at 3;
// the 3.x correction passes 1 and is answered at 2. NumberReceipt returns the status and the sign
// together, so both belong to the same receipt.
bool TRevisionFace::MakeReceipt(PV8Variant RetValue, PV8ParamArray Params, int packageAt,
                                std::string_view kind) {
    Numbered made = NumberReceipt(Params, packageAt, kind);
    PutText(&Params[packageAt + 1], Wide(DocumentOutputParametersXml(made.status, made.fiscalSign)));
    V8SetBool(RetValue, true);
    return true;
}

bool TRevisionFace::ProcessCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return MakeReceipt(RetValue, Params, 2, "receipt");
}

// A table row holds a plain member pointer with the three handler arguments, so the package's
// position has to be part of the type. The definition can stay in this source file because the
// tables that instantiate it, with 1 and 2, are here too.
template <int PackageAt>
bool TRevisionFace::ProcessCorrectionCheck(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return MakeReceipt(RetValue, Params, PackageAt, "correction");
}

bool TRevisionFace::CashInOutcome(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "InputParameters");
    return RecordReport(RetValue, Params, "cash", true);
}

bool TRevisionFace::PrintXReport(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "InputParameters");
    return RecordReport(RetValue, Params, "x-report");
}

// The input is a check number, not a document, so there is no readability check as in
// PrintXReport.
bool TRevisionFace::PrintCheckCopy(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    return RecordReport(RetValue, Params, "check-copy");
}

bool TRevisionFace::ReportCurrentStatusOfSettlements(PV8Variant RetValue, PV8ParamArray Params,
                                                     int32_t) {
    RefuseUnreadable(Params[1], "InputParameters");
    // Unlike PrintXReport this goes through NumberReport, and the sign it returns is passed on to
    // the document.
    Numbered made = NumberReport(Params, "settlements", FiscalRole::SettlementsReport);
    PutText(&Params[2], Wide(OutputParametersXml(made.status, made.fiscalSign)));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass4::GetLocalizationPattern(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[0], Wide(LocalizationPatternXml()));
    V8SetBool(RetValue, true);
    return true;
}

bool TMyClass4::SetLocalization(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    // The register speaks Russian whatever language is asked for.
    RefuseUnreadable(Params[1], "LocalizationPattern");
    // The pattern is only checked for being readable; nothing in it is kept.
    V8SetBool(RetValue, true);
    return true;
}

// The settings document is the one that GetParameters gives, here at position 1; position 0 is not
// used.
bool TMyClass4::EquipmentParameters(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    PutText(&Params[1], fixed_text::kSettingsDocument);
    V8SetBool(RetValue, true);
    return true;
}

// The order matters. Serve moves the object to the register that the settings name, and only then
// does ObjectStateFile lead to that register's file, where an armed fault is looked for. Checking
// earlier would look in the file of the register served before. If the fault fires, NPP already
// holds the new number, and Run records the refusal with the object's register. Position 0 is
// written last, so a failed connection puts no identifier there.
bool TMyClass4::ConnectEquipment(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[2], "XMLParameters");
    Serve(RegisterNumberOf(Params[2]));
    FailIfArmedIn(ObjectStateFile());
    PutText(&Params[0], OpenObjectRegister());
    V8SetBool(RetValue, true);
    return true;
}

// The message goes to position 2, the row's descriptionAt, where Fail would put a failure's text.
// The settings are checked but do not change which register is served.
bool TMyClass4::EquipmentTest(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "XMLParameters");
    PutText(&Params[2], fixed_text::kDeviceTestMessageWide);
    PutText(&Params[3], u"");
    V8SetBool(RetValue, true);
    return true;
}

// Reduces whatever settings come in to the plain form with the register's number alone; settings
// without a number give back 1. The object's own NPP stays as it is.
bool TMyClass4::EquipmentAutoSetup(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[1], "XMLParameters");
    PutText(&Params[2], Wide(ConnectionSettingsXml(RegisterNumberOf(Params[1]))));
    V8SetBool(RetValue, true);
    return true;
}

// The arguments carry no register to go by, so the record is made with the register that the
// object serves.
bool TMyClass4::SetApplicationInformation(PV8Variant RetValue, PV8ParamArray Params, int32_t) {
    RefuseUnreadable(Params[0], "XMLApplicationParameters");
    RecordInObjectRegister("application", Params);
    V8SetBool(RetValue, true);
    return true;
}
