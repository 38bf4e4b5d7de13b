// A program's start as glibc before 2.34 has it: the start code hands
// __libc_start_main a function that runs the program's own constructors.
// glibc 2.34 runs them itself and its start code hands none, which the older
// ones would take as a program without constructors. Linked into programs with
// --wrap=__libc_start_main (GlibcBaseline.cmake).
typedef int (*MainFunction)(int, char**, char**);
typedef void (*Constructor)(int, char**, char**);

int __libc_start_main_old(MainFunction, int, char**, void (*)(int, char**, char**), void (*)(void),
                          void (*)(void), void*);
__asm__(".symver __libc_start_main_old, __libc_start_main@GLIBC_2.2.5");

// Marked by the linker around the program's constructor table. The loader runs
// the preinit table of a dynamically linked program itself.
extern Constructor __init_array_start[] __attribute__((visibility("hidden")));
extern Constructor __init_array_end[] __attribute__((visibility("hidden")));
void _init(void);

static void RunConstructors(int argc, char** argv, char** environment) {
    _init();
    for (Constructor* c = __init_array_start; c < __init_array_end; ++c) (*c)(argc, argv, environment);
}

__attribute__((visibility("hidden"))) int __wrap___libc_start_main(
    MainFunction main, int argc, char** argv, void (*init)(int, char**, char**), void (*fini)(void),
    void (*loaderFini)(void), void* stackEnd) {
    (void)init;
    return __libc_start_main_old(main, argc, argv, RunConstructors, fini, loaderFini, stackEnd);
}
