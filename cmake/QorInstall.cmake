# What `cmake --install` puts under the prefix, and how a host's build finds
# it there.
#
#   <libdir>/libqor.so.<version>, libqor.so.<major>, libqor.so
#   <libdir>/libqor.a                       the same objects, for a static link
#   <includedir>/qor.h, <includedir>/qor/   the public headers
#   <libdir>/cmake/qor/                     find_package(qor): qor::qor, qor::qor_static
#   <libdir>/pkgconfig/qor.pc               pkg-config qor (--static for the archive)
#
# The archive holds C++ objects: whoever links it also links the C++ run time
# and libm, which qor::qor_static and the private libraries of qor.pc bring.
# A sanitizer build installs libraries that need the sanitizer run time in
# the program as well; both link interfaces then carry the option.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

add_library(qor::qor ALIAS qor)
add_library(qor::qor_static ALIAS qor_static)

set_target_properties(qor PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                     EXPORT_NAME qor)
set_target_properties(qor_static PROPERTIES OUTPUT_NAME qor EXPORT_NAME qor_static)
target_include_directories(qor INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_include_directories(qor_static INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_libraries(qor_static INTERFACE stdc++ m)

set(QOR_SANITIZE_LINK "")
if(QOR_SANITIZE)
  set(QOR_SANITIZE_LINK -fsanitize=address,undefined)
  target_link_options(qor INTERFACE ${QOR_SANITIZE_LINK})
  target_link_options(qor_static INTERFACE ${QOR_SANITIZE_LINK})
endif()

install(TARGETS qor qor_static EXPORT qorTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/include/qor.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/qor DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")

set(QOR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qor)
install(EXPORT qorTargets NAMESPACE qor:: DESTINATION ${QOR_CMAKE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/qorConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/qorConfig.cmake INSTALL_DESTINATION ${QOR_CMAKE_DIR})
# Before the first stable version a new minor version may change the
# interface: a host asks for the minor version it was written against.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qorConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/qorConfig.cmake ${CMAKE_BINARY_DIR}/qorConfigVersion.cmake
        DESTINATION ${QOR_CMAKE_DIR})

# qor.pc finds the prefix from its own place, so that `cmake --install
# --prefix` anywhere gives a working file.
string(JOIN " " QOR_PC_LIBS "-L\${libdir} -lqor" ${QOR_SANITIZE_LINK})
set(QOR_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(QOR_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
set(QOR_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QOR_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  file(RELATIVE_PATH up /qor-prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /qor-prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(QOR_PC_PREFIX "\${pcfiledir}/${up}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(QOR_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/qor.pc.in ${CMAKE_BINARY_DIR}/qor.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qor.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The test of all of the above: install into a prefix under the build tree,
# build the example hosts against it as a host's build would, run them.
if(QOR_TESTS)
  add_test(NAME install_and_build_hosts
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_and_build_hosts.sh
                   ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_C_COMPILER} ${CMAKE_BUILD_TYPE})
  set_tests_properties(install_and_build_hosts PROPERTIES TIMEOUT 600)
  # The same from the build directories of scripts/example and scripts/bench,
  # each configured and built afresh as its script does it.  Their flags are
  # the scripts', whatever this tree's, so the plain tree runs them alone.
  if(NOT QOR_SANITIZE)
    foreach(script example bench)
      add_test(NAME install_from_${script}_build
               COMMAND bash ${CMAKE_SOURCE_DIR}/tests/install/install_from_script_builds.sh
                       ${script} ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CMAKE_C_COMPILER})
      set_tests_properties(install_from_${script}_build PROPERTIES TIMEOUT 1200
                           SKIP_RETURN_CODE 77)
    endforeach()
  endif()
endif()
