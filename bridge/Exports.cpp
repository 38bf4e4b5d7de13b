// The library's outer edge: load and unload of the bridge, and the four exports.
#include <cstdlib>
#include <new>

#include "v8napi.h"

namespace {

// Keeps one class registry alive from the first load to the matching last unload, and builds the
// blocks through which the host reaches add-in objects. GetClassObject looks up a registered name,
// runs that class's factory and wires the result to the shared operation tables; DestroyObject
// undoes this. The counter runs downward: two loads take it from 0 to -2, and the second unload
// brings it back to 0 and deletes the registry, so calls must pair.
int32_t initCounter = 0;
TClassRegList* classList = nullptr;
const WCHAR_T emptyNames[1] = {0};

bool SameName(const std::u16string& registered, const WCHAR_T* given) {
    return registered == std::u16string_view(given);
}

}  // namespace

TClassRegList* V8ClassList() { return classList; }

void V8BridgeLoad() {
    if (initCounter-- == 0) classList = new TClassRegList;
}

void V8BridgeUnload() {
    if (++initCounter == 0) {
        delete classList;
        classList = nullptr;
    }
}

V8_EXPORT const WCHAR_T* GetClassNames() {
    if (classList == nullptr) return emptyNames;
    return classList->ClassNames.c_str();
}

V8_EXPORT v8long GetClassObject(const WCHAR_T* wsName, void** pIntf) {
    try {
        if (wsName == nullptr || pIntf == nullptr || classList == nullptr) return 0;
        for (auto& entry : classList->ClassList) {
            if (!SameName(entry->NatApiClassName, wsName)) continue;

            TV8UserObject* object = entry->UserClass();
            auto* block = static_cast<V8InterfaceObject*>(std::calloc(1, sizeof(V8InterfaceObject)));
            if (block == nullptr) {
                delete object;
                return 0;
            }
            block->initTable = &V8InitOperations.table;
            block->languageTable = &V8LanguageOperations.table;
            block->localeTable = &V8LocaleOperations.table;
            // V8ObjectOf reads four words past a table's word, so the tables at words 0, 1 and 2
            // find the object at words 4, 5 and 6.
            block->object[0] = block->object[1] = block->object[2] = object;
            object->ClassReg = entry.get();
            *pIntf = block;
            return 1;
        }
        return 0;
    } catch (...) {
        return 0;
    }
}

V8_EXPORT v8long DestroyObject(void** pIntf) {
    if (pIntf == nullptr || *pIntf == nullptr) return 0;
    auto* block = static_cast<V8InterfaceObject*>(*pIntf);
    // All three entries hold the same object, so it is deleted once, through its virtual
    // destructor.
    delete static_cast<TV8UserObject*>(block->object[0]);
    std::free(block);
    *pIntf = nullptr;
    return 0;
}

V8_EXPORT v8long SetPlatformCapabilities(int32_t) { return 1; }
