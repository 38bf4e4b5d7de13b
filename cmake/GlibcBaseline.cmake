# The shipped Linux files load on glibc VESTREL_GLIBC_BASELINE and later (the
# linux64 preset sets 2.28), though built on Debian 12: the calls that its
# headers, its static C++ runtime and its unwinder bind to newer symbol
# versions are bound again to older ones (glibc-baseline/), and the libraries
# that held them before glibc 2.34 are needed by name.
# tests/glibc_baseline_test.py reads back what each file needs.
set(VESTREL_GLIBC_ALLOWED_LIBRARIES
    libc.so.6 ld-linux-x86-64.so.2 libpthread.so.0 libdl.so.2 libm.so.6 librt.so.1)

if(VESTREL_GLIBC_BASELINE)
  set(VESTREL_REBOUND_CALLS
      pthread_once __pthread_key_create pthread_key_create pthread_key_delete
      pthread_getspecific pthread_setspecific
      pthread_rwlock_rdlock pthread_rwlock_wrlock pthread_rwlock_unlock
      dlopen dlsym dlclose dlerror
      stat lstat fstat fstatat stat64 lstat64 fstat64 fstatat64
      __libc_single_threaded _dl_find_object)
  list(TRANSFORM VESTREL_REBOUND_CALLS PREPEND -Wl,--wrap=)
  add_library(vestrel_rebound_calls OBJECT ${CMAKE_CURRENT_LIST_DIR}/glibc-baseline/rebound_calls.c)
  add_library(vestrel_program_start OBJECT ${CMAKE_CURRENT_LIST_DIR}/glibc-baseline/program_start.c)
  foreach(part vestrel_rebound_calls vestrel_program_start)
    # Each call in a section of its own, so that a file keeps only those it makes.
    target_compile_options(${part} PRIVATE -ffunction-sections -fdata-sections)
  endforeach()
endif()

# vestrel_glibc_baseline(TARGET): TARGET, a shipped library or program, held
# to the baseline.
function(vestrel_glibc_baseline target)
  if(NOT VESTREL_GLIBC_BASELINE)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:vestrel_rebound_calls>)
  # Where the calls lay before glibc 2.34: needed by name, though empty on newer ones.
  set(holders libpthread.so.0)
  set(options ${VESTREL_REBOUND_CALLS})
  if(type STREQUAL "EXECUTABLE")
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:vestrel_program_start>)
    list(APPEND holders libdl.so.2)
    list(APPEND options -Wl,--wrap=__libc_start_main)
  endif()
  list(TRANSFORM holders PREPEND -l:)
  list(JOIN holders " " holders)
  # What the C++ runtime brings and this file never calls is left out, and
  # with it any symbol version only that needs.
  target_link_options(${target} PRIVATE ${options} -Wl,--gc-sections
                      "SHELL:-Wl,--push-state,--no-as-needed ${holders} -Wl,--pop-state")
endfunction()
