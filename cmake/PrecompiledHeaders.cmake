# Precompiled headers. Qt's, the standard library's and GoogleTest's headers are a large part of
# what compiling one of our files costs, and nearly every file includes the same few, so each
# target with many files compiles them once: measured one file at a time, an engine file then
# compiles in 5-60 % less time and a test file in 15-35 % less. The lists are short on purpose:
# a larger header costs every file that loads it, and the engine's files wait for it. A file must
# still include what it uses (a build with -DCORVANE_PRECOMPILED_HEADERS=OFF shows one that
# does not).
option(CORVANE_PRECOMPILED_HEADERS "Precompile the Qt, standard and GoogleTest headers" ON)

set(CORVANE_PRECOMPILED_CORE
  <QtCore/QString> <QtCore/QStringList> <functional> <memory> <optional> <string> <vector>)
set(CORVANE_PRECOMPILED_WIDGETS <QtWidgets/QWidget>)
set(CORVANE_PRECOMPILED_TESTS <gtest/gtest.h> <gmock/gmock.h>)

# corvane_precompile_headers(target [WIDGETS] [TESTS]): the core list, and with WIDGETS and TESTS
# the widget and test lists as well. corvane_precompile_headers(target REUSE_FROM other) uses the
# header that `other` precompiled: a precompiled header with debug information is 150-200 MB, so
# the test programs share two (the engine's and the user interface's) instead of one each. The
# two targets must be compiled with the same options and with the same definitions of every
# macro the headers read (-Winvalid-pch, an error here, tells when they are not).
function(corvane_precompile_headers target)
  if(NOT CORVANE_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "WIDGETS;TESTS" "REUSE_FROM" "")
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
    return()
  endif()
  set(headers ${CORVANE_PRECOMPILED_CORE})
  if(arg_WIDGETS)
    list(APPEND headers ${CORVANE_PRECOMPILED_WIDGETS})
  endif()
  if(arg_TESTS)
    list(APPEND headers ${CORVANE_PRECOMPILED_TESTS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
