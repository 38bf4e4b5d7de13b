// A program with a preinit entry and a constructor, linked through the
// baseline's start: each must run once before main.
#include <stdio.h>

static int preinitRuns, constructorRuns;

static void Preinit(int argc, char** argv, char** environment) {
    (void)argc, (void)argv, (void)environment;
    ++preinitRuns;
}
__attribute__((used, section(".preinit_array"))) static void (*const preinitEntry)(int, char**, char**) = Preinit;

__attribute__((constructor)) static void Constructor(void) { ++constructorRuns; }

int main(void) {
    printf("preinit %d, constructor %d\n", preinitRuns, constructorRuns);
    return preinitRuns == 1 && constructorRuns == 1 ? 0 : 1;
}
