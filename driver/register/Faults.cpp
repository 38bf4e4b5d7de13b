/*
 * Stores faults as INI values and fires them as exceptions. ParseFault and StoredValue are the two
 * directions of one format, which ArmFault relies on to test a value before storing it.
 * FailIfArmed looks first without requiring the lock, and takes it only for a counted fault.
 */
#include "Faults.h"

#include "../platform/unicode.h"
#include "StateStore.h"

namespace {

Fault ParseFault(std::u16string value) {
    size_t digits = value.find(u';');
    // Ten digits at most keep the sum well within 64 bits: "3;No paper" is three calls, while
    // "9999999999;x" passes here, exceeds INT32_MAX below and stays all text.
    if (digits == 0 || digits > 10 || digits == value.npos) return {std::nullopt, value};
    int64_t calls = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (value[i] < u'0' || value[i] > u'9') return {std::nullopt, value};
        calls = calls * 10 + (value[i] - u'0');
    }
    if (calls > INT32_MAX) return {std::nullopt, value};
    return {static_cast<int32_t>(calls), value.substr(digits + 1)};
}

std::u16string StoredValue(const Fault& fault) {
    if (!fault.calls) return fault.text;
    std::string count = std::to_string(*fault.calls);
    return std::u16string(count.begin(), count.end()) + u';' + fault.text;
}

}  // namespace

FaultFired::FaultFired(std::u16string text)
    : std::runtime_error(Utf16ToUtf8(text)), text(std::move(text)) {}

std::optional<Fault> ArmedFault(const IniFile& file, std::string_view method) {
    std::optional<std::u16string> value = file.Read(kFaultSection, method);
    if (!value) return std::nullopt;
    Fault fault = ParseFault(std::move(*value));
    // An uncounted fault holds nullopt, which does not equal 0, so it stays armed.
    if (fault.calls == 0) return std::nullopt;
    return fault;
}

void FailIfArmed(StateFile& state, std::string_view method) {
    std::optional<Fault> fault = ArmedFault(state.Contents(), method);
    if (!fault) return;
    if (fault->calls) {
        std::optional<StateFile> relocked;
        StateFile& locked =
            state.Locked() ? state : relocked.emplace(state.Path(), StateFile::Access::Update);
        // What the file holds now, under the lock, is what counts.
        fault = ArmedFault(locked.Contents(), method);
        if (!fault) return;
        if (fault->calls) {
            if (*fault->calls == 1) {
                locked.Contents().Remove(kFaultSection, method);
            } else {
                locked.Contents().Write(kFaultSection, method,
                                        StoredValue({*fault->calls - 1, fault->text}));
            }
            // Saved before the throw, so that the failing call is counted.
            locked.Save();
        }
    }
    throw FaultFired(fault->text);
}

Arming ArmFault(IniFile& file, std::string_view method, const Fault& fault) {
    if (fault.text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != fault.text.npos)
        return Arming::NotOneLine;
    std::u16string value = StoredValue(fault);
    // An uncounted text such as "5;x" would read back as five calls of "x", so it is refused.
    if (ParseFault(value) != fault) return Arming::ReadsAsCount;
    // Works on a copy, since the old lines go before Write can fail on the encoding.
    IniFile armed = file;
    DisarmFault(armed, method);
    if (!armed.Write(kFaultSection, method, value)) return Arming::NotInEncoding;
    file = std::move(armed);
    return Arming::Done;
}

void DisarmFault(IniFile& file, std::string_view method) {
    // Remove takes one line at a time; a duplicate key left behind would become the one that is
    // read.
    while (file.Remove(kFaultSection, method)) {
    }
}
