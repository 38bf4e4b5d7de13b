// The host's memory manager, as the platform gives one to every add-in object,
// with an account of every block so that tests can catch leaks and bad frees.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <set>
#include <string>

#include "../bridge/v8abi.h"
#include "V8Interfaces.h"

class HostMemory {
public:
    HostMemory();
    HostMemory(const HostMemory&) = delete;
    HostMemory& operator=(const HostMemory&) = delete;
    ~HostMemory();

    // The address handed to the library.
    TV8MemoryManager* Manager();

    // Refuse every allocation from now on, or only after `allowed` more.
    void RefuseAll() { allowance_ = 0; }
    void RefuseAfter(long allowed) { allowance_ = allowed; }
    void Accept() { allowance_ = -1; }

    // Frees a variant's buffer as the host does when it is done with a value.
    void Release(V8Variant& value);
    void Free(void* block);

    size_t LiveBlocks() const { return live_.size(); }
    size_t Allocations() const { return allocations_; }
    size_t Refusals() const { return refusals_; }
    size_t BadFrees() const { return badFrees_; }
    size_t DoubleFrees() const { return doubleFrees_; }
    bool Owns(const void* block) const { return live_.count(const_cast<void*>(block)) != 0; }
    size_t BlockSize(const void* block) const;
    // Empty when every block was freed once and nothing else was freed.
    std::string Problems() const;

private:
    bool Allocate(void** pMemory, size_t count);

#if defined(_WIN32)
    // What the library sees: the manager, followed by the way back to us.
    struct Handle {
        TV8MemoryManager manager;
        HostMemory* owner;
    } handle_;
    static bool V8_CALL AllocMemory(TV8MemoryManager* self, void** pMemory, v8ulong count);
    static void V8_CALL FreeMemory(TV8MemoryManager* self, void** pMemory);
#else
    struct Adapter : IMemoryManager {
        HostMemory* owner = nullptr;
        bool AllocMemory(void** pMemory, unsigned long count) override;
        void FreeMemory(void** pMemory) override;
    } adapter_;
#endif
    std::map<void*, size_t> live_;
    // Recently freed blocks, held back from the C library so that no new block
    // takes their address and a second free is recognised as one.
    std::set<void*> freed_;
    std::deque<void*> freedOrder_;
    long allowance_ = -1;
    size_t allocations_ = 0;
    size_t refusals_ = 0;
    size_t badFrees_ = 0;
    size_t doubleFrees_ = 0;
};
