// Calls on an add-in object through the tables its interface object points to,
// as the Windows platform makes them: table k through word k.
#include "V8Host.h"

// Three things have to agree in each call: the table type, the index given to TableAt and the
// index given to Word. Word(0) goes first, in the place where a C++ member call passes its hidden
// object pointer. With another word there, the add-in's method would run on the wrong part of its
// object.
bool V8Object::Init(TV8AddInDefBase* connection) {
    return TableAt<V8InitTable>(0).Init(Word(0), connection);
}
bool V8Object::SetMemManager(TV8MemoryManager* memory) {
    return TableAt<V8InitTable>(0).setMemManager(Word(0), memory);
}
v8long V8Object::GetInfo() { return TableAt<V8InitTable>(0).GetInfo(Word(0)); }
void V8Object::Done() { TableAt<V8InitTable>(0).Done(Word(0)); }

// From here through CallAsFunc the calls use table 1 with Word(1), since V8LanguageExtenderTable
// describes properties and methods alike. The index is written twice in each call, and changing
// one alone still compiles.
bool V8Object::RegisterExtensionAs(WCHAR_T** name) {
    return TableAt<V8LanguageExtenderTable>(1).RegisterExtensionAs(Word(1), name);
}
v8long V8Object::GetNProps() { return TableAt<V8LanguageExtenderTable>(1).GetNProps(Word(1)); }
v8long V8Object::FindProp(const WCHAR_T* name) {
    return TableAt<V8LanguageExtenderTable>(1).FindProp(Word(1), name);
}
const WCHAR_T* V8Object::GetPropName(v8long num, v8long kind) {
    return TableAt<V8LanguageExtenderTable>(1).GetPropName(Word(1), num, kind);
}
bool V8Object::GetPropVal(v8long num, V8Variant* value) {
    return TableAt<V8LanguageExtenderTable>(1).GetPropVal(Word(1), num, value);
}
bool V8Object::SetPropVal(v8long num, V8Variant* value) {
    return TableAt<V8LanguageExtenderTable>(1).SetPropVal(Word(1), num, value);
}
bool V8Object::IsPropReadable(v8long num) {
    return TableAt<V8LanguageExtenderTable>(1).IsPropReadable(Word(1), num);
}
bool V8Object::IsPropWritable(v8long num) {
    return TableAt<V8LanguageExtenderTable>(1).IsPropWritable(Word(1), num);
}
v8long V8Object::GetNMethods() {
    return TableAt<V8LanguageExtenderTable>(1).GetNMethods(Word(1));
}
v8long V8Object::FindMethod(const WCHAR_T* name) {
    return TableAt<V8LanguageExtenderTable>(1).FindMethod(Word(1), name);
}
const WCHAR_T* V8Object::GetMethodName(v8long num, v8long kind) {
    return TableAt<V8LanguageExtenderTable>(1).GetMethodName(Word(1), num, kind);
}
v8long V8Object::GetNParams(v8long method) {
    return TableAt<V8LanguageExtenderTable>(1).GetNParams(Word(1), method);
}
bool V8Object::GetParamDefValue(v8long method, v8long param, V8Variant* value) {
    return TableAt<V8LanguageExtenderTable>(1).GetParamDefValue(Word(1), method, param, value);
}
bool V8Object::HasRetVal(v8long method) {
    return TableAt<V8LanguageExtenderTable>(1).HasRetVal(Word(1), method);
}
// The add-in's bool is returned unchanged, and params and count go through without a check against
// GetNParams.
bool V8Object::CallAsProc(v8long method, V8Variant* params, v8long count) {
    return TableAt<V8LanguageExtenderTable>(1).CallAsProc(Word(1), method, params, count);
}
// The result comes before the parameters, and both are V8Variant pointers, so swapping them would
// compile without complaint.
bool V8Object::CallAsFunc(v8long method, V8Variant* result, V8Variant* params, v8long count) {
    return TableAt<V8LanguageExtenderTable>(1).CallAsFunc(Word(1), method, result, params, count);
}

// The third table has its own word: SetLocale is looked up in table 2 and called with Word(2), not
// with the word used for properties and methods.
void V8Object::SetLocale(const WCHAR_T* locale) {
    TableAt<V8LocaleTable>(2).SetLocale(Word(2), locale);
}
