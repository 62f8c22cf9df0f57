# Helpers shared by every library directory.
#
# tamrix_library(<name> DEPENDS <libs...> [LINK <system libs...>] [DIRS <subdirs...>]
#                [UNITY_SKIP <sources...>])
#   Builds lib<name> from the .cpp files of the current directory, of its
#   posix/ directory and of the listed sub-directories. Headers are included
#   with their directory below libraries/, sdk/lib/ or daemon/src/
#   ("libsmtp/Header.h", "libhtml/Node.h", "config/policy/Config.h").
#
# tamrix_tests(<name> [DEPENDS <extra libs...>] [UNITY_SKIP <sources...>])
#   Builds one GoogleTest executable from tests/*.cpp, linked with the shared
#   test support (tamrix_test_support), and registers its tests with CTest.
#
# With unity builds (TAMRIX_UNITY) the sources of a target are compiled in
# batches, one translation unit each. UNITY_SKIP names sources (relative to
# the current directory) compiled on their own: those whose file-local names
# clash with another source of the target, or whose names resolve otherwise
# once another source's headers are seen.

include(GoogleTest)

# One precompiled header of the test framework, shared by every test
# executable: it is built once instead of once per library.
add_library(tamrix_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/TestPch.cpp)
target_link_libraries(tamrix_test_pch PRIVATE GTest::gmock GTest::gtest)
target_compile_options(tamrix_test_pch PRIVATE -O0)
target_precompile_headers(tamrix_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

# Helpers shared by the tests of every library (child processes, peers
# written in Python), compiled once and linked into every test executable:
# "libbase/tests/support/ChildProcess.h", "libbase/tests/support/PythonPeer.h".
file(GLOB tamrix_test_support_sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/libraries/libbase/tests/support/*.cpp)
add_library(tamrix_test_support STATIC ${tamrix_test_support_sources})
target_include_directories(tamrix_test_support PUBLIC ${PROJECT_SOURCE_DIR}/libraries)
target_compile_options(tamrix_test_support PRIVATE -O0)

function(tamrix_unity_skip)
  foreach(source ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${source}
                                PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

function(tamrix_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;LINK;DIRS;UNITY_SKIP" ${ARGN})
  tamrix_unity_skip(${ARG_UNITY_SKIP})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/posix/*.cpp)
  foreach(dir ${ARG_DIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  add_library(${name} STATIC ${sources})
  string(REGEX REPLACE "^lib" "tamrix_" output ${name})
  set_target_properties(${name} PROPERTIES OUTPUT_NAME ${output})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/libraries
                             ${PROJECT_SOURCE_DIR}/sdk/lib ${PROJECT_SOURCE_DIR}/daemon/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_LINK})
endfunction()

function(tamrix_tests name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UNITY_SKIP" ${ARGN})
  tamrix_unity_skip(${ARG_UNITY_SKIP})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  if(TAMRIX_SANITIZE OR TAMRIX_FUZZ)
    list(APPEND sources ${PROJECT_SOURCE_DIR}/cmake/SanitizerOptions.cpp)
  endif()
  add_executable(${name}_tests ${sources})
  target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_DEPENDS} tamrix_test_support
                        GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name}_tests PRIVATE
                             TAMRIX_TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # Test code is compiled for build speed: no optimisation, and the test
  # framework's headers parsed once for the whole project.
  target_compile_options(${name}_tests PRIVATE -O0)
  target_precompile_headers(${name}_tests REUSE_FROM tamrix_test_pch)
  gtest_discover_tests(${name}_tests
                       TEST_PREFIX "${name}."
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 120
                       DISCOVERY_TIMEOUT 60)
endfunction()
