// The calls that Debian 12's glibc headers, libstdc++.a and libgcc_eh.a bind to
// versions newer than glibc 2.28, bound again to the versions that glibc 2.28
// already has, so that the shipped files load on the older systems the
// platform's clients run. Each name here is linked with --wrap=<name>
// (GlibcBaseline.cmake): its callers reach __wrap_<name> instead.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/stat.h>

#define HIDDEN __attribute__((visibility("hidden")))

// Moved from libpthread and libdl into libc by glibc 2.34, which gave them a
// new version and kept the old one: the same function under its old version.
#define SAME_CALL(name)                                                        \
    __asm__(".symver " #name "_old, " #name "@GLIBC_2.2.5\n"                   \
            ".pushsection .text.__wrap_" #name ",\"ax\",@progbits\n"           \
            ".globl __wrap_" #name "\n.hidden __wrap_" #name "\n"              \
            ".type __wrap_" #name ", @function\n"                              \
            "__wrap_" #name ":\n\tjmp " #name "_old@PLT\n"                     \
            ".size __wrap_" #name ", .-__wrap_" #name "\n.popsection")

SAME_CALL(pthread_once);
SAME_CALL(__pthread_key_create);
SAME_CALL(pthread_key_create);
SAME_CALL(pthread_key_delete);
SAME_CALL(pthread_getspecific);
SAME_CALL(pthread_setspecific);
SAME_CALL(pthread_rwlock_rdlock);
SAME_CALL(pthread_rwlock_wrlock);
SAME_CALL(pthread_rwlock_unlock);
SAME_CALL(dlopen);
SAME_CALL(dlsym);
SAME_CALL(dlclose);
SAME_CALL(dlerror);

// Before glibc 2.33 the stat functions were inline calls of __xstat and its
// kin, which take the layout's version first: 1 is x86-64's only one, the
// kernel's own struct stat.
enum { kStatLayout = 1 };
int __xstat_old(int, const char*, struct stat*);
int __lxstat_old(int, const char*, struct stat*);
int __fxstat_old(int, int, struct stat*);
int __fxstatat_old(int, int, const char*, struct stat*, int);
__asm__(".symver __xstat_old, __xstat@GLIBC_2.2.5");
__asm__(".symver __lxstat_old, __lxstat@GLIBC_2.2.5");
__asm__(".symver __fxstat_old, __fxstat@GLIBC_2.2.5");
__asm__(".symver __fxstatat_old, __fxstatat@GLIBC_2.4");

// On x86-64 struct stat64 is struct stat, and each 64 name the same function.
HIDDEN int __wrap_stat(const char* path, struct stat* info) { return __xstat_old(kStatLayout, path, info); }
HIDDEN int __wrap_lstat(const char* path, struct stat* info) { return __lxstat_old(kStatLayout, path, info); }
HIDDEN int __wrap_fstat(int fd, struct stat* info) { return __fxstat_old(kStatLayout, fd, info); }
HIDDEN int __wrap_fstatat(int dir, const char* path, struct stat* info, int flags) {
    return __fxstatat_old(kStatLayout, dir, path, info, flags);
}
HIDDEN int __wrap_stat64(const char* path, struct stat* info) { return __wrap_stat(path, info); }
HIDDEN int __wrap_lstat64(const char* path, struct stat* info) { return __wrap_lstat(path, info); }
HIDDEN int __wrap_fstat64(int fd, struct stat* info) { return __wrap_fstat(fd, info); }
HIDDEN int __wrap_fstatat64(int dir, const char* path, struct stat* info, int flags) {
    return __wrap_fstatat(dir, path, info, flags);
}

// glibc 2.32 tells libstdc++ when a process has a single thread, to save the
// atomic steps of reference counts. Never saying so is always correct.
HIDDEN char __wrap___libc_single_threaded = 0;

// glibc 2.35 finds the frame tables that the unwinder reads by address; older
// ones are walked object by object, as the unwinder did before it. The
// unwinder reads only the frame table of what it finds.
struct FrameSearch {
    uintptr_t address;
    struct dl_find_object* found;
};

static int FindObject(struct dl_phdr_info* object, size_t size, void* data) {
    (void)size;
    struct FrameSearch* search = data;
    uintptr_t start = UINTPTR_MAX, end = 0;
    void* frames = NULL;
    int holds = 0;
    for (ElfW(Half) i = 0; i < object->dlpi_phnum; ++i) {
        const ElfW(Phdr)* segment = &object->dlpi_phdr[i];
        uintptr_t at = object->dlpi_addr + segment->p_vaddr;
        if (segment->p_type == PT_GNU_EH_FRAME) frames = (void*)at;
        if (segment->p_type != PT_LOAD) continue;
        if (at < start) start = at;
        if (at + segment->p_memsz > end) end = at + segment->p_memsz;
        if (search->address >= at && search->address < at + segment->p_memsz) holds = 1;
    }
    if (!holds) return 0;
    search->found->dlfo_flags = 0;
    search->found->dlfo_map_start = (void*)start;
    search->found->dlfo_map_end = (void*)end;
    search->found->dlfo_link_map = NULL;
    search->found->dlfo_eh_frame = frames;
    return 1;
}

HIDDEN int __wrap__dl_find_object(void* address, struct dl_find_object* found) {
    struct FrameSearch search = {(uintptr_t)address, found};
    return dl_iterate_phdr(FindObject, &search) ? 0 : -1;
}
