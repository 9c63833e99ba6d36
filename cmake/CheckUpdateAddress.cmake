# cmake -P CheckUpdateAddress.cmake
#
# Holds the configure-time check of the update address against a table of addresses it must take
# and addresses it must refuse (a ; is left out of both: it would split an entry of the list);
# prints each one it judges wrongly and fails.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/UpdateAddress.cmake)

set(taken
  "https://updates.example.org/casks"
  "http://127.0.0.1:8080/casks"
  "https://user@example.org/a/b"
  "https://[::1]:8443/casks"
  "https://example.org/a%20folder/~me/(x)!$&'*+,=:@"
  "file:///srv/casks"
  "file://localhost/srv/casks")
set(tab "\t")
set(newline "\n")
set(return "\r")
set(refused
  "ftp://example.org/casks"
  "https:/example.org"
  "example.org/casks"
  "https://exa mple.org/casks"
  "https://example.org/ca${tab}sks"
  "https://example.org/casks${newline}"
  "https://example.org/${newline}casks"
  "https://example.org/casks${return}"
  "https://example.org/\"casks"
  "https://example.org/\\casks"
  "https://example.org/\${IFS}"
  "https://example.org/\${CMAKE_COMMAND}"
  "https://example.org/<casks>"
  "https://example.org/ca^sks"
  "https://example.org/ca|sks"
  "https://example.org/ca`sks"
  "https://example.org/casks?channel=dev"
  "https://example.org/casks??=x"
  "https://example.org/casks#top"
  "https://example.org/50%"
  "https://example.org/%zz"
  "https://example.org/[casks]"
  "https:///casks"
  "https://user@/casks"
  "https://:8080/casks")

set(faults 0)
foreach(address IN LISTS taken)
  corvane_update_address_fault("${address}" fault)
  if(NOT fault STREQUAL "")
    message("refused, but is an address: \"${address}\" (${fault})")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
foreach(address IN LISTS refused)
  corvane_update_address_fault("${address}" fault)
  if(fault STREQUAL "")
    message("taken, but is no address: \"${address}\"")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} addresses judged wrongly")
endif()
