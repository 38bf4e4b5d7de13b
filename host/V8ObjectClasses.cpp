// Calls on an add-in object through the Linux platform's interface classes,
// so that the compiler, not our own table layout, decides where each slot is.
#include "V8Host.h"
#include "V8Interfaces.h"

namespace {
// A static_cast from void* checks nothing and adjusts nothing, so interface_ must hold the address
// of the IComponentBase part itself. A pointer to another base of the same object would compile
// just as well, and each call would then go through the wrong table.
IComponentBase& Component(void* interface) { return *static_cast<IComponentBase*>(interface); }
}  // namespace

// V8ObjectTables.cpp defines these same members with the same signatures, so a program can link
// one of the two files, not both. A method added to V8Object needs a body in each.
bool V8Object::Init(TV8AddInDefBase* connection) {
    return Component(interface_).Init(connection);
}
bool V8Object::SetMemManager(TV8MemoryManager* memory) {
    return Component(interface_).setMemManager(memory);
}
v8long V8Object::GetInfo() { return Component(interface_).GetInfo(); }
void V8Object::Done() { Component(interface_).Done(); }

// The address of the caller's pointer goes through, so the add-in can set that pointer; nothing is
// copied or freed here.
bool V8Object::RegisterExtensionAs(WCHAR_T** name) {
    return Component(interface_).RegisterExtensionAs(name);
}
v8long V8Object::GetNProps() { return Component(interface_).GetNProps(); }
v8long V8Object::FindProp(const WCHAR_T* name) { return Component(interface_).FindProp(name); }
// The add-in's pointer is returned as it is, so how long the text stays valid, and who releases
// it, is settled between the add-in and the caller.
const WCHAR_T* V8Object::GetPropName(v8long num, v8long kind) {
    return Component(interface_).GetPropName(num, kind);
}
bool V8Object::GetPropVal(v8long num, V8Variant* value) {
    return Component(interface_).GetPropVal(num, value);
}
bool V8Object::SetPropVal(v8long num, V8Variant* value) {
    return Component(interface_).SetPropVal(num, value);
}
bool V8Object::IsPropReadable(v8long num) { return Component(interface_).IsPropReadable(num); }
bool V8Object::IsPropWritable(v8long num) { return Component(interface_).IsPropWritable(num); }
v8long V8Object::GetNMethods() { return Component(interface_).GetNMethods(); }
v8long V8Object::FindMethod(const WCHAR_T* name) {
    return Component(interface_).FindMethod(name);
}
const WCHAR_T* V8Object::GetMethodName(v8long num, v8long kind) {
    return Component(interface_).GetMethodName(num, kind);
}
v8long V8Object::GetNParams(v8long method) { return Component(interface_).GetNParams(method); }
bool V8Object::GetParamDefValue(v8long method, v8long param, V8Variant* value) {
    return Component(interface_).GetParamDefValue(method, param, value);
}
bool V8Object::HasRetVal(v8long method) { return Component(interface_).HasRetVal(method); }
// The count is passed on unchecked and has to match the array at params.
bool V8Object::CallAsProc(v8long method, V8Variant* params, v8long count) {
    return Component(interface_).CallAsProc(method, params, count);
}
bool V8Object::CallAsFunc(v8long method, V8Variant* result, V8Variant* params, v8long count) {
    return Component(interface_).CallAsFunc(method, result, params, count);
}

// No table index is needed here: the compiler finds the base that declares SetLocale and shifts
// the object pointer to it.
void V8Object::SetLocale(const WCHAR_T* locale) {
    Component(interface_).SetLocale(locale);
}
