# cmake -DTABLE=<build>/layers.txt -DSOURCE_DIR=<checkout>/src -P CheckLayerIncludes.cmake
#
# Holds every #include "<folder>/..." in the layers' folders against the table src/CMakeLists.txt
# wrote (one line per layer, "name:named,layers"): a file may include its own layer's headers and
# those of the layers its layer names. A folder of src/ that is no layer fails too, since its
# files would be built by nobody. Prints each include that runs against the order and fails.
cmake_minimum_required(VERSION 3.25)

if(NOT TABLE OR NOT SOURCE_DIR)
  message(FATAL_ERROR "Give -DTABLE=<layers.txt> and -DSOURCE_DIR=<src>")
endif()
get_filename_component(SOURCE_DIR ${SOURCE_DIR} ABSOLUTE)
file(STRINGS ${TABLE} lines)
set(layers "")
foreach(line IN LISTS lines)
  string(REPLACE ":" ";" fields "${line}")
  list(GET fields 0 name)
  list(LENGTH fields count)
  set(allowed_${name} ${name})
  if(count GREATER 1)
    list(GET fields 1 named)
    string(REPLACE "," ";" named "${named}")
    list(APPEND allowed_${name} ${named})
  endif()
  list(APPEND layers ${name})
endforeach()

set(faults 0)
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${SOURCE_DIR}/${folder} AND NOT folder IN_LIST layers)
    message("src/${folder}/ is a folder of no layer")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()

foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.in)
  foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${include}")
      if(target IN_LIST layers AND NOT target IN_LIST allowed_${layer})
        string(STRIP "${include}" include)
        message("src/${file}: ${include}: the layer ${layer} does not name ${target}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} fault(s) against the order of the layers")
endif()
list(LENGTH layers count)
message("The includes of ${count} layers keep to their order.")
