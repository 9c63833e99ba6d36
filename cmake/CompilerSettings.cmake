# Warnings and sanitizers as interface targets, so every target of ours opts in the same way.
add_library(corvane_warnings INTERFACE)
target_compile_options(corvane_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(CORVANE_WARNINGS_AS_ERRORS)
  target_compile_options(corvane_warnings INTERFACE -Werror)
endif()

add_library(corvane_sanitizers INTERFACE)
if(CORVANE_SANITIZE)
  target_compile_options(corvane_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(corvane_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# ThreadSanitizer cannot be combined with AddressSanitizer, so it is an option of its own.
option(CORVANE_SANITIZE_THREAD "Build with ThreadSanitizer" OFF)
if(CORVANE_SANITIZE_THREAD)
  if(CORVANE_SANITIZE)
    message(FATAL_ERROR "CORVANE_SANITIZE_THREAD and CORVANE_SANITIZE cannot be combined")
  endif()
  target_compile_options(corvane_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(corvane_sanitizers INTERFACE -fsanitize=thread)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/PrecompiledHeaders.cmake)

# A release build is what ships, and a tray program is judged by its memory at rest: its code is
# optimised for size (the kernel maps the pages around every page it touches, so smaller code is
# less resident memory), and every function and datum goes in a section of its own so that the
# linker drops those nothing calls. Debug builds, the tests', keep their flags.
add_compile_options($<$<CONFIG:Release>:-Os> $<$<CONFIG:Release>:-ffunction-sections>
                    $<$<CONFIG:Release>:-fdata-sections>)
if(APPLE)
  add_link_options($<$<CONFIG:Release>:LINKER:-dead_strip>)
else()
  add_link_options($<$<CONFIG:Release>:LINKER:--gc-sections>)
  # A position-independent program's relocations, packed, take a few kilobytes instead of 160.
  include(CheckLinkerFlag)
  check_linker_flag(CXX "LINKER:-z,pack-relative-relocs" CORVANE_LINKER_PACKS_RELOCATIONS)
  if(CORVANE_LINKER_PACKS_RELOCATIONS)
    add_link_options($<$<CONFIG:Release>:LINKER:-z,pack-relative-relocs>)
  endif()
endif()
# Optimised across files as well, the program's code is a tenth smaller again.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  include(CheckIPOSupported)
  check_ipo_supported(RESULT CORVANE_IPO_SUPPORTED LANGUAGES CXX)
  if(CORVANE_IPO_SUPPORTED)
    set(CMAKE_INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
endif()
