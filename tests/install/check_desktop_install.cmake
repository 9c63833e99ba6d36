# Installs the desktop component into PREFIX and checks the entry and the icon arrived as the
# desktop needs them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --component desktop --prefix ${PREFIX}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing the desktop component failed: ${result}")
endif()

set(entry ${PREFIX}/share/applications/corvane.desktop)
set(icon ${PREFIX}/share/icons/hicolor/scalable/apps/corvane.svg)
foreach(path ${entry} ${icon})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()

file(STRINGS ${entry} lines)
foreach(expected "Exec=corvane %u" "MimeType=x-scheme-handler/corvane;" "Icon=corvane"
        "Type=Application")
  list(FIND lines "${expected}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${entry} lacks the line: ${expected}")
  endif()
endforeach()

find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${entry} RESULT_VARIABLE valid OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate: ${said}")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
