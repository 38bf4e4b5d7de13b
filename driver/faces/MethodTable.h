// A class's method table: a row per method, in the order the host numbers
// them, with the handler of the class that answers it. Every class answers
// through TMyClass::Answer, so faults, rules and refused state files fail
// alike in all of them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "../platform/unicode.h"
#include "Faults.h"
#include "FixedTexts.h"
#include "Rules.h"
#include "StateStore.h"
#include "Vestrel.h"

// Where a fault on a method is looked for: not at all, in the state file of
// the object's NPP or of the register in position 0 before the handler runs,
// or by the handler itself in the state it reads anyway (position 0's).
enum class FaultSource { None, ObjectRegister, ParameterRegister, OwnState };

template <class Face>
struct MethodRow {
    std::string_view name;
    const char16_t* localized;
    bool (Face::*handler)(PV8Variant, PV8ParamArray, int32_t);
    int32_t params;
    FaultSource faults = FaultSource::None;
    // The position that receives a failure's text, if any.
    int descriptionAt = -1;
    // The names of the inputs that its records keep, positions 1 on.
    std::span<const std::string_view> inputs = {};
};

template <class Face, const auto& Table, size_t... Row>
void AddMethods(TClassReg& cls, std::index_sequence<Row...>) {
    (cls.AddFunc(std::u16string(Table[Row].name.begin(), Table[Row].name.end()),
                 Table[Row].localized, &TMyClass::Answer<Face, Table, Row>, Table[Row].params),
     ...);
}

// Registers the class under its name with the table's methods.
template <class Face, const auto& Table>
void RegisterFace(TClassRegList& classes, std::u16string_view name) {
    TClassReg* cls = classes.RegisterClass(&Face::Create, u"TVestrel", name);
    AddMethods<Face, Table>(*cls, std::make_index_sequence<std::size(Table)>());
}

template <class Face, const auto& Table, size_t Row>
bool TMyClass::Answer(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount) {
    constexpr const MethodRow<Face>& row = Table[Row];
    calling_ = row.name;
    inputs_ = row.inputs;
    try {
        if constexpr (row.faults == FaultSource::ObjectRegister) FailIfArmedIn(ObjectStateFile());
        if constexpr (row.faults == FaultSource::ParameterRegister)
            FailIfArmedIn(StateFileOf(Params[0]));
        bool answered = (static_cast<Face*>(this)->*row.handler)(RetValue, Params, ParamCount);
        if constexpr (row.name != "GetLastError") {
            errorCode_ = error_code::kNone;
            errorText_.clear();
        }
        return answered;
    } catch (const FaultFired& fault) {
        Fail(RetValue, Params, row.descriptionAt, error_code::kArmedFault, fault.text);
        RecordRefusal(Params, row.faults == FaultSource::ObjectRegister);
    } catch (const RuleRefused& refused) {
        Fail(RetValue, Params, row.descriptionAt, refused.code, refused.text);
        RecordRefusal(Params, row.faults == FaultSource::ObjectRegister);
    } catch (const StateRefused& refused) {
        Fail(RetValue, Params, row.descriptionAt, error_code::kStateRefused,
             Utf8ToUtf16(refused.what()));
    }
    return true;
}
