/*
 * Finds and loads the add-in library, resolves its four exports and creates and destroys objects
 * through them. A failed load leaves a message in error_ and the exports null, so Loaded() has to
 * be asked before they are called. A V8Object keeps a reference to its V8Library, which must
 * therefore outlive it.
 */
#include "V8Host.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#endif

#include "../platform/unicode.h"

std::string ProgramDirectory() {
#if defined(_WIN32)
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A result equal to the buffer size means the path was cut short, so the buffer doubles,
        // from 260 to 520 and on, until the path fits.
        if (got < path.size()) {
            path.resize(got);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string utf8 = Utf16ToUtf8(std::u16string(path.begin(), path.end()));
    return utf8.substr(0, utf8.find_last_of("\\/") + 1);
#else
    char path[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t got = readlink("/proc/self/exe", path, sizeof path - 1);
    if (got <= 0) return "./";
    std::string utf8(path, static_cast<size_t>(got));
    return utf8.substr(0, utf8.find_last_of('/') + 1);
#endif
}

#if defined(_WIN32)
namespace {

// The system's sentence for an error code, in the user's language where the
// system has one, so that no code stands alone; `file` where it says %1.
std::string SystemErrorText(DWORD code, const std::string& file) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When the system has no text, the length is zero, the message stays empty and only the number
    // is returned.
    std::u16string message(text, text + length);
    LocalFree(text);
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u' ' || message.back() == u'.'))
        message.pop_back();
    std::string number = "error " + std::to_string(code);
    if (message.empty()) return number;
    std::string sentence = Utf16ToUtf8(message);
    // The search resumes after the inserted name, so a file name that itself holds %1 cannot make
    // the loop endless.
    for (size_t at = 0; (at = sentence.find("%1", at)) != std::string::npos; at += file.size())
        sentence.replace(at, 2, file);
    return sentence + " (" + number + ")";
}

}  // namespace
#endif

std::string DefaultLibraryPath() { return ProgramDirectory() + VESTREL_LIBRARY_FILE; }

V8Library::V8Library(const std::string& path) {
#if defined(_WIN32)
    std::u16string wide = Utf8ToUtf16(path);
    HMODULE module = LoadLibraryW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    handle_ = module;
    if (module == nullptr) {
        // Read at once, before another system call can replace the code.
        DWORD code = GetLastError();
        error_ = "cannot load " + path + ": " +
                 SystemErrorText(code, path.substr(path.find_last_of("\\/") + 1));
        return;
    }
    auto find = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
#else
    // RTLD_NOW makes unresolved functions fail here rather than at a later call; RTLD_LOCAL keeps
    // the library's symbols from resolving those of others.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        error_ = "cannot load " + path + (reason ? std::string(": ") + reason : std::string());
        return;
    }
    auto find = [&](const char* name) { return dlsym(handle_, name); };
#endif
    GetClassNames = reinterpret_cast<V8GetClassNamesFn>(find("GetClassNames"));
    GetClassObject = reinterpret_cast<V8GetClassObjectFn>(find("GetClassObject"));
    DestroyObject = reinterpret_cast<V8DestroyObjectFn>(find("DestroyObject"));
    SetPlatformCapabilities =
        reinterpret_cast<V8SetPlatformCapabilitiesFn>(find("SetPlatformCapabilities"));
    // The handle is kept even so, and the destructor still unloads the library.
    if (!Loaded()) error_ = path + " lacks one of the four add-in exports";
}

// With handle_ left null, the destructor has nothing to unload.
V8Library::V8Library(V8GetClassNamesFn getClassNames, V8GetClassObjectFn getClassObject,
                     V8DestroyObjectFn destroyObject, V8SetPlatformCapabilitiesFn setCapabilities)
    : GetClassNames(getClassNames),
      GetClassObject(getClassObject),
      DestroyObject(destroyObject),
      SetPlatformCapabilities(setCapabilities) {}

V8Library::~V8Library() {
    if (handle_ == nullptr) return;
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

V8Object::V8Object(V8Library& library, const WCHAR_T* className) : library_(library) {
    // Any result but 1 counts as failure, and the pointer is reset so that Destroy never hands
    // back an object that was not created.
    if (library_.Loaded() && library_.GetClassObject(className, &interface_) != 1)
        interface_ = nullptr;
}

V8Object::~V8Object() { Destroy(); }

v8long V8Object::Destroy() {
    if (interface_ == nullptr) return 0;
    return library_.DestroyObject(&interface_);
}

TV8AddInDefBase* HostConnection() {
    // Both are static, so the address stays valid after the call and is the same each time.
    static TV8AddInDefBaseTable table{};
    static TV8AddInDefBase connection{&table};
    return &connection;
}
