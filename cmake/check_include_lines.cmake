# Run by the build (cmake -P): fails when an include line of src/ or
# include/ names a file relative to a parent folder ("../x.h" walks around
# the layer folders), or when a header under src/ has the file name of a
# public header (an include should name one file).  Writes STAMP when clean.
cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE files ${QOR_SOURCE_DIR}/src/*.h ${QOR_SOURCE_DIR}/src/*.cpp
     ${QOR_SOURCE_DIR}/include/*.h)
file(GLOB_RECURSE public RELATIVE ${QOR_SOURCE_DIR}/include ${QOR_SOURCE_DIR}/include/*.h)
set(public_names "")
foreach(h IN LISTS public)
  get_filename_component(n ${h} NAME)
  list(APPEND public_names ${n})
endforeach()

set(faults "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${QOR_SOURCE_DIR} ${f})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][.][.]/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND faults "${rel}: ${line}: includes through a parent folder")
  endforeach()
  if(rel MATCHES "^src/.*[.]h$")
    get_filename_component(n ${f} NAME)
    if(n IN_LIST public_names)
      list(APPEND faults "${rel}: has the name of a public header; rename it")
    endif()
  endif()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "include lines:\n  ${text}")
endif()
file(TOUCH ${STAMP})
