/*
 * Serves the library's allocation calls and keeps account of every block. Calls enter through a
 * handle on Windows and a virtual adapter elsewhere, both of which lead back to the owning object.
 * Allocate records a block as live; Free moves it to the held-back set, where a second free can
 * still be told from a free of an unknown pointer.
 */
#include "HostMemory.h"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
HostMemory::HostMemory() {
    static const TV8MemoryManagerTable table = {{}, &HostMemory::AllocMemory,
                                                &HostMemory::FreeMemory};
    handle_.manager.table = &table;
    handle_.owner = this;
}

TV8MemoryManager* HostMemory::Manager() { return &handle_.manager; }

bool V8_CALL HostMemory::AllocMemory(TV8MemoryManager* self, void** pMemory, v8ulong count) {
    // The manager is the first member of Handle, so its address is also the Handle's; moving that
    // member would break this cast.
    return reinterpret_cast<Handle*>(self)->owner->Allocate(pMemory, count);
}

void V8_CALL HostMemory::FreeMemory(TV8MemoryManager* self, void** pMemory) {
    reinterpret_cast<Handle*>(self)->owner->Free(*pMemory);
}
#else
HostMemory::HostMemory() { adapter_.owner = this; }

TV8MemoryManager* HostMemory::Manager() {
    return reinterpret_cast<TV8MemoryManager*>(static_cast<IMemoryManager*>(&adapter_));
}

bool HostMemory::Adapter::AllocMemory(void** pMemory, unsigned long count) {
    return owner->Allocate(pMemory, count);
}

void HostMemory::Adapter::FreeMemory(void** pMemory) { owner->Free(*pMemory); }
#endif

HostMemory::~HostMemory() {
    for (auto& [block, size] : live_) std::free(block);
    for (void* block : freed_) std::free(block);
}

bool HostMemory::Allocate(void** pMemory, size_t count) {
    // Zero refuses, a negative allowance has no limit, and a positive one counts down: after
    // RefuseAfter(2) two calls pass and the third is refused.
    if (allowance_ == 0) {
        ++refusals_;
        return false;
    }
    if (allowance_ > 0) --allowance_;
    // Filled with a pattern, so that a library that relies on zeroed blocks shows.
    void* block = std::malloc(count ? count : 1);
    if (block == nullptr) return false;
    std::memset(block, 0xA5, count);
    live_[block] = count;
    ++allocations_;
    *pMemory = block;
    return true;
}

void HostMemory::Free(void* block) {
    auto it = live_.find(block);
    // A null or foreign pointer counts as a bad free, and nothing reaches the C library here.
    if (it == live_.end()) {
        if (freed_.count(block)) ++doubleFrees_;
        else ++badFrees_;
        return;
    }
    live_.erase(it);
    freed_.insert(block);
    freedOrder_.push_back(block);
    constexpr size_t kHeldBack = 1 << 16;
    // The 65,537th held block pushes out the oldest, whose second free would then count as a bad
    // one.
    if (freedOrder_.size() > kHeldBack) {
        freed_.erase(freedOrder_.front());
        std::free(freedOrder_.front());
        freedOrder_.pop_front();
    }
}

void HostMemory::Release(V8Variant& value) {
    uint32_t type = V8TypeOf(value);
    if ((type == VTYPE_PSTR || type == VTYPE_PWSTR || type == VTYPE_BLOB) && value.pstrVal)
        Free(value.pstrVal);
    // Clearing the pointer makes a second Release of the same variant harmless.
    std::memset(&value, 0, sizeof value);
}

size_t HostMemory::BlockSize(const void* block) const {
    auto it = live_.find(const_cast<void*>(block));
    return it == live_.end() ? 0 : it->second;
}

std::string HostMemory::Problems() const {
    std::string out;
    if (!live_.empty()) out += std::to_string(live_.size()) + " block(s) still live; ";
    if (badFrees_) out += std::to_string(badFrees_) + " free(s) of unknown pointers; ";
    if (doubleFrees_) out += std::to_string(doubleFrees_) + " double free(s); ";
    return out;
}
