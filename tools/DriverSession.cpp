/*
 * Runs one driver object through its life: the library is loaded, the class checked against its
 * list, the object created and initialised, methods looked up and called, and the object ended.
 * Texts the library returns pass through TakeText, and call parameters are released in TryCall, so
 * that memory_ can account for them. Call builds on TryCall and turns a failure into an exception
 * carrying GetLastError's answer. Finish is the ending that reports memory problems; the
 * destructor ends the object silently if Finish was not reached.
 */
#include "DriverSession.h"

#include <algorithm>
#include <cstring>

#include "../platform/unicode.h"
#include "HostError.h"
#include "HostValues.h"
#include "NearestNames.h"

namespace {

// The class's name once the library is known to offer it: the platform only
// asks for a class that GetClassNames lists.
std::u16string OfferedClass(const V8Library& library, const std::string& className) {
    if (!library.Loaded()) throw HostError(library.Error());
    const WCHAR_T* list = library.GetClassNames();
    std::vector<std::string> offered;
    std::string names = list ? Utf16ToUtf8(list) : "";
    // Splits the list at '|' and skips empty entries: "A||B" gives A and B. With no further '|',
    // `end` becomes the size and the next start passes it, which ends the loop.
    for (size_t start = 0; start < names.size();) {
        size_t end = std::min(names.find('|', start), names.size());
        if (end > start) offered.push_back(names.substr(start, end - start));
        start = end + 1;
    }
    if (std::find(offered.begin(), offered.end(), className) != offered.end())
        return Utf8ToUtf16(className);
    std::string all;
    for (const std::string& name : offered) all += (all.empty() ? "" : ", ") + name;
    std::vector<std::string> nearest = NearestNames(className, offered, 1);
    throw UsageError("no class " + className +
                     (nearest.empty() ? "" : "; nearest: " + nearest.front()) +
                     "; the library offers " + (all.empty() ? "none" : all));
}

}  // namespace

// Members are initialised in the order the class declares them, so the library is loaded before
// OfferedClass questions it, and memory_ exists before the object. Destruction runs the other way,
// with object_ going first; keep that order in the header.
DriverSession::DriverSession(const std::string& libraryPath, const std::string& className)
    : library_(libraryPath),
      className_(className),
      wideClassName_(OfferedClass(library_, className)),
      object_(library_, wideClassName_.c_str()) {
    if (!object_.Created()) throw HostError(libraryPath + " makes no " + className + " object");
    if (!object_.Init(HostConnection()) || !object_.SetMemManager(memory_.Manager()))
        throw HostError("the " + className + " object refused to start");
    // The extension name is not used, but its buffer is now the host's to free.
    WCHAR_T* extension = nullptr;
    if (object_.RegisterExtensionAs(&extension)) memory_.Free(extension);
    object_.SetLocale(u"ru_RU");
}

DriverSession::~DriverSession() {
    if (!ended_) EndObject();
}

void DriverSession::EndObject() {
    // Set first, so the destructor does not end the object again after Finish.
    ended_ = true;
    object_.Done();
    object_.Destroy();
}

void DriverSession::Finish() {
    // The object ends before the memory is examined, so the answer covers Done and Destroy as
    // well. The trailing "; " is then cut off: "a; b; " becomes "a; b".
    EndObject();
    std::string problems = memory_.Problems();
    if (!problems.empty())
        throw HostError("host memory: " + problems.substr(0, problems.find_last_not_of("; ") + 1));
}

// The text is converted before its buffer is freed, and the caller must not use the pointer
// afterwards. Null gives an empty string and frees nothing.
std::string DriverSession::TakeText(const WCHAR_T* text) {
    if (text == nullptr) return {};
    std::string utf8 = Utf16ToUtf8(text);
    memory_.Free(const_cast<WCHAR_T*>(text));
    return utf8;
}

MethodInfo DriverSession::Describe(v8long number) {
    MethodInfo info;
    info.number = number;
    info.name = TakeText(object_.GetMethodName(number, 0));
    info.localizedName = TakeText(object_.GetMethodName(number, 1));
    info.params = object_.GetNParams(number);
    info.returnsValue = object_.HasRetVal(number);
    std::span<const InterfaceParameter> names = InterfaceParameters(className_, info.name);
    // The names are taken only if there are as many as the library reports parameters; otherwise
    // they stay empty rather than label the wrong ones.
    if (names.size() == static_cast<size_t>(info.params)) info.names = names;
    return info;
}

std::vector<MethodInfo> DriverSession::Methods() {
    std::vector<MethodInfo> methods;
    for (v8long i = 0, n = object_.GetNMethods(); i < n; ++i) methods.push_back(Describe(i));
    return methods;
}

std::optional<MethodInfo> DriverSession::Lookup(std::string_view name) {
    v8long number = object_.FindMethod(Utf8ToUtf16(name).c_str());
    // A negative number means the library knows no such method.
    if (number < 0) return std::nullopt;
    return Describe(number);
}

MethodInfo DriverSession::Find(std::string_view name) {
    if (std::optional<MethodInfo> method = Lookup(name)) return *method;
    std::vector<std::string> known;
    for (const MethodInfo& method : Methods()) {
        known.push_back(method.name);
        known.push_back(method.localizedName);
    }
    throw UsageError("no method " + std::string(name) + NearestOf(name, known) +
                     "; vestrel-host methods lists them all");
}

CallRecord DriverSession::Call(const MethodInfo& method, const std::vector<Argument>& args) {
    CallRecord record = TryCall(method, args);
    if (!record.failed) return record;
    std::optional<MethodInfo> getLastError = Lookup("GetLastError");
    if (!getLastError) throw HostError(method.name + " returned false; the library has no GetLastError");
    // Goes through TryCall, not Call, so that a failing GetLastError cannot lead to asking for the
    // error of the error. Its return value and first parameter together make up the LastError.
    CallRecord answer = TryCall(*getLastError, {});
    if (answer.failed) throw HostError(method.name + " returned false; GetLastError returned false too");
    LastError last{answer.result.text, answer.params.empty() ? std::string() : answer.params[0].text};
    throw CallFailed(method.name + " returned false: " + last.text + " (GetLastError code " +
                         last.code + ")",
                     last, std::move(record));
}

CallRecord DriverSession::TryCall(const MethodInfo& method,
                                                 const std::vector<Argument>& args) {
    auto count = static_cast<size_t>(method.params);
    std::vector<V8Variant> params(count, HostEmpty());
    for (size_t i = 0; i < args.size() && i < count; ++i) params[i] = ToVariant(args[i], memory_);
    // A snapshot taken after the arguments are converted, so a difference found later was made by
    // the call. It copies the variants alone, not the texts they point to, and is never released.
    const std::vector<V8Variant> passed = params;

    V8Variant result = HostEmpty();
    // A method without a return value leaves `result` empty, so for it the returned flag alone
    // decides failure.
    bool ok = method.returnsValue
                  ? object_.CallAsFunc(method.number, &result, params.data(), method.params)
                  : object_.CallAsProc(method.number, params.data(), method.params);

    CallRecord record{method, Show(result), {}, {}, false};
    // Each value is shown and compared before its release, as the record must not depend on memory
    // given back.
    for (size_t i = 0; i < count; ++i) {
        record.params.push_back(Show(params[i]));
        // Host memory never hands out an address twice, so every text or block
        // written shows; a number written equal to the one given does not.
        record.written.push_back(std::memcmp(&params[i], &passed[i], sizeof(V8Variant)) != 0);
        memory_.Release(params[i]);
    }
    memory_.Release(result);
    // A driver method fails either way: the call refused, or a result of false.
    bool answeredFalse = record.result.kind == "bool" && record.result.text == "false";
    record.failed = !ok || answeredFalse;
    return record;
}
