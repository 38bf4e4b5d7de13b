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
// by the handler itself in the state it reads anyway (position 0's), or by
// the handler once it has set NPP to the register it connects to.
enum class FaultSource { None, ObjectRegister, ParameterRegister, OwnState, ConnectedRegister };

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

// Adds the table's methods that a fault can be armed on, those not named yet.
template <class Rows>
void AddArmable(const Rows& table, std::vector<DriverMethodName>& names) {
    for (const auto& row : table) {
        bool named = false;
        for (const DriverMethodName& known : names) named = named || known.name == row.name;
        if (row.faults != FaultSource::None && !named) names.push_back({row.name, row.localized});
    }
}

template <class Face, const auto& Table, size_t... Row>
void AddMethods(TClassReg& cls, std::index_sequence<Row...>) {
    const TMyClass::Handler answers[] = {&TMyClass::Answer<Face, Table, Row>...};
    for (size_t i = 0; i < std::size(Table); ++i)
        cls.AddFunc(std::u16string(Table[i].name.begin(), Table[i].name.end()), Table[i].localized,
                    answers[i], Table[i].params);
}

// Registers the class under its name with the table's methods.
template <class Face, const auto& Table>
void RegisterFace(TClassRegList& classes, std::u16string_view name) {
    TClassReg* cls = classes.RegisterClass(&Face::Create, u"TVestrel", name);
    AddMethods<Face, Table>(*cls, std::make_index_sequence<std::size(Table)>());
}

template <class Face, const auto& Table, size_t Row>
bool TMyClass::Answer(PV8Variant RetValue, PV8ParamArray Params, int32_t ParamCount) {
    // The row as TMyClass's: the handler is one of the object's own class.
    static constexpr const MethodRow<Face>& row = Table[Row];
    const MethodRow<TMyClass> asRow{
        row.name,   row.localized,     static_cast<Handler>(row.handler),
        row.params, row.faults,        row.descriptionAt,
        row.inputs};
    return Run(asRow, RetValue, Params, ParamCount);
}
