# corvane_update_address_fault(<address> <out>)
#
# Sets <out> to why <address> cannot be the folder the update check reads its cask files from, or
# to "" when it can. The address goes into a C++ string literal and is read back by Qt in strict
# mode with a file name appended, so it must be an https://, http:// or file:// URL made of the
# characters a URL may hold (letters, digits and -._~!$&'()*+,;=:@/ and %XX escapes, brackets
# only around an IPv6 host) and end in its path: a query or a fragment would swallow the file name.
function(corvane_update_address_fault address out)
  set(urlCharacters "A-Za-z0-9._~!$&'()*+,;=:@%-")
  set(fault "")
  if(NOT address MATCHES "^(https|http|file)://([^/]*)(.*)$")
    set(fault "it is no https://, http:// or file:// address")
  else()
    set(scheme "${CMAKE_MATCH_1}")
    set(authority "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    string(REGEX REPLACE "%[0-9A-Fa-f][0-9A-Fa-f]" "" unescaped "${authority}${path}")
    if(address MATCHES "[?#]")
      set(fault "it has a query or a fragment (? or #), which would swallow the file names")
    elseif(NOT authority MATCHES "^[${urlCharacters}]*(\\[[0-9A-Fa-f:.]+\\])?[${urlCharacters}]*$"
           OR NOT path MATCHES "^[/${urlCharacters}]*$")
      string(CONCAT fault "it holds a character no URL may hold (only letters, digits, "
        "-._~!$&'()*+,;=:@/ and %XX escapes are allowed, brackets only around an IPv6 host)")
    elseif(unescaped MATCHES "%")
      set(fault "a % that begins no %XX escape")
    elseif(NOT scheme STREQUAL "file" AND authority MATCHES "^([^@]*@)?(:[0-9]*)?$")
      set(fault "it names no host")
    endif()
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()
