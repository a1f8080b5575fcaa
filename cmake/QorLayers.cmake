# The layers of src/ and the wall between them.
#
# Each folder of src/ is one layer, declared in its own CMakeLists.txt by
#
#   qor_layer(<name> [USES <layer>...] [INTERNAL <subfolder>...]
#             [OFFERS <subfolder>/<header>...])
#
# and compiled as the OBJECT library qor_<name>.  A layer may use only
# layers declared before it, so the order of declaration is the layer order
# and no cycle can form.
#
# The compiler enforces the order.  A layer's include path is not src/ but a
# folder of its own in the build tree, layers/<name>/, that holds symbolic
# links to its own folder and to the folders of the layers it USES, plus
# include/.  An include of a header of any other layer names a file that is
# not on the path, and the compilation fails.  INTERNAL subfolders of a layer
# are reached only by the layer itself: the layers above see its folder
# without them, except the headers the layer OFFERS from them (its declared
# calls for the layers above).

set(QOR_LAYER_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/layers)
set_property(GLOBAL PROPERTY QOR_LAYERS "")
set_property(GLOBAL PROPERTY QOR_LAYER_OBJECTS "")

# Link <dir>/<used> to the folder src/<used>, leaving out the subfolders in
# `hidden` but for the headers in `offered` (paths below src/<used>): then
# <dir>/<used> is a real folder of links to the other entries.
function(qor_link_layer_folder dir used hidden offered)
  set(from ${CMAKE_SOURCE_DIR}/src/${used})
  if(NOT hidden)
    file(CREATE_LINK ${from} ${dir}/${used} SYMBOLIC)
    return()
  endif()
  file(MAKE_DIRECTORY ${dir}/${used})
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${from} ${from}/*)
  foreach(entry IN LISTS entries)
    if(NOT entry IN_LIST hidden)
      file(CREATE_LINK ${from}/${entry} ${dir}/${used}/${entry} SYMBOLIC)
    endif()
  endforeach()
  foreach(header IN LISTS offered)
    string(REGEX REPLACE "/.*" "" sub ${header})
    if(sub IN_LIST hidden)
      get_filename_component(folder ${dir}/${used}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${from}/${header} ${dir}/${used}/${header} SYMBOLIC)
    endif()
  endforeach()
endfunction()

function(qor_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 L "" "" "USES;INTERNAL;OFFERS")
  if(L_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qor_layer(${name}): unknown arguments ${L_UNPARSED_ARGUMENTS}")
  endif()
  get_property(declared GLOBAL PROPERTY QOR_LAYERS)
  if(name IN_LIST declared)
    message(FATAL_ERROR "qor_layer(${name}): declared twice")
  endif()
  foreach(used IN LISTS L_USES)
    if(NOT used IN_LIST declared)
      message(FATAL_ERROR "qor_layer(${name}): uses '${used}', which is not a layer below it "
                          "(declared so far: ${declared})")
    endif()
  endforeach()

  # The include folder: this layer, the layers it uses, nothing else.
  set(dir ${QOR_LAYER_INCLUDE_ROOT}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  foreach(header IN LISTS L_OFFERS)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "qor_layer(${name}): offers ${header}, which is not a file of src/${name}")
    endif()
  endforeach()
  qor_link_layer_folder(${dir} ${name} "" "")
  foreach(used IN LISTS L_USES)
    get_property(internal GLOBAL PROPERTY QOR_LAYER_INTERNAL_${used})
    get_property(offered GLOBAL PROPERTY QOR_LAYER_OFFERS_${used})
    qor_link_layer_folder(${dir} ${used} "${internal}" "${offered}")
  endforeach()

  set_property(GLOBAL APPEND PROPERTY QOR_LAYERS ${name})
  set_property(GLOBAL PROPERTY QOR_LAYER_INTERNAL_${name} ${L_INTERNAL})
  set_property(GLOBAL PROPERTY QOR_LAYER_OFFERS_${name} ${L_OFFERS})

  # A folder that holds no source yet declares its place and nothing more.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(qor_${name} OBJECT ${sources})
  target_include_directories(qor_${name} PRIVATE ${dir} ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(qor_${name} PRIVATE QOR_BUILDING_LIBRARY)
  set_target_properties(qor_${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                               VISIBILITY_INLINES_HIDDEN ON)
  foreach(used IN LISTS L_USES)
    if(TARGET qor_${used})
      target_link_libraries(qor_${name} PRIVATE qor_${used})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QOR_LAYER_OBJECTS $<TARGET_OBJECTS:qor_${name}>)
endfunction()

# Every public header compiles alone, as C and as C++, with include/ as the
# only include folder: a public header that includes an internal one fails.
function(qor_check_public_headers)
  set(root ${CMAKE_SOURCE_DIR}/include)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${root} ${root}/*.h)
  set(gen ${CMAKE_BINARY_DIR}/public_headers)
  set(units "")
  foreach(h IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${h} stem)
    foreach(ext c cpp)
      file(CONFIGURE OUTPUT ${gen}/${stem}.${ext} CONTENT "#include \"${h}\"\n" @ONLY)
      list(APPEND units ${gen}/${stem}.${ext})
    endforeach()
  endforeach()
  add_library(qor_public_headers OBJECT ${units})
  target_include_directories(qor_public_headers PRIVATE ${root})
endfunction()

# Includes that step around the layer folders ("../x.h" from the including
# file's own folder), and an internal header that shares its file name with
# a public one, fail the build as well.
function(qor_check_include_lines)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.cpp
       ${CMAKE_SOURCE_DIR}/include/*.h)
  set(stamp ${CMAKE_BINARY_DIR}/include_lines.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DQOR_SOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/check_include_lines.cmake
    DEPENDS ${files} ${CMAKE_SOURCE_DIR}/cmake/check_include_lines.cmake
    COMMENT "Checking the include lines of src/ and include/")
  add_custom_target(qor_include_lines ALL DEPENDS ${stamp})
endfunction()
