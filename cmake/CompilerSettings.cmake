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
