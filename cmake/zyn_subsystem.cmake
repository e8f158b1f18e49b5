# zyn_subsystem(<folder> [<lower subsystem libraries>...])
# Builds src/<folder>/*.cpp (recursively) into the static library zyn_<folder>.
# A folder with no sources yet becomes an interface library, so the link
# order of the subsystems stays the same while they fill in.
#
# Each library exports only its own headers: its include folder in the build
# tree holds one link, <folder> -> src/<folder>, so "<folder>/x.h" resolves
# for the library itself and for the libraries that link it, and a header of
# a later library is not found at all.
# The sanitizer builds compile every library and test program against a
# precompiled header of the standard headers most files include (and, for
# the test programs, GoogleTest's): nine tenths of a typical file's
# preprocessed lines are those headers, and CI builds without a cache. The
# optimised build keeps plain includes, so a file that forgets an include
# still fails to build there.
if(ZYN_SANITIZE)
  set(ZYN_PRECOMPILE_DEFAULT ON)
else()
  set(ZYN_PRECOMPILE_DEFAULT OFF)
endif()
option(ZYN_PRECOMPILE_HEADERS "precompile the common standard headers" ${ZYN_PRECOMPILE_DEFAULT})
set(ZYN_COMMON_HEADERS <algorithm> <array> <atomic> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <optional> <string> <utility> <vector>)

# The sanitizer builds compile each library and test program in batches of
# files, one translation unit a batch (a unity build): CI builds without a
# cache on two cores, and most of a file's compile time is spent on the
# project headers it shares with its neighbours, which a batch reads once.
# File-local names must therefore differ within a library or test program.
# The optimised build keeps one translation unit a file, so a file that leans
# on another's includes still fails to build there.
option(ZYN_UNITY_BUILD "compile libraries and test programs in batches of files" ${ZYN_PRECOMPILE_DEFAULT})
set(ZYN_UNITY_BATCH_SIZE 8 CACHE STRING "files a unity batch holds")
function(zyn_unity target)
  if(ZYN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZYN_UNITY_BATCH_SIZE})
    # Each file of a batch is an included file there, so every class that
    # derives from or holds a type of its own file's anonymous namespace
    # (each test fixture) would be flagged as if it lived in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# A sanitizer build compiles the tests' own code at -O0: their assertions
# expand to much code that the sanitizers instrument, -O1 doubles its
# compile time, and the engine code they call stays at -O1.
# Their own code is left out of the undefined-behaviour checks too, which
# would otherwise double that time again: the engine code they exercise keeps
# every check, and the address checks stay on both.
function(zyn_test_code_options target)
  if(ZYN_SANITIZE)
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
endfunction()

# One precompiled header serves every target compiled with the same options:
# the first library (or test program) to ask makes it, the others reuse it.
# A target with options of its own (`own`) makes its own.
function(zyn_precompile target group)
  if(NOT ZYN_PRECOMPILE_HEADERS)
    return()
  endif()
  get_property(maker GLOBAL PROPERTY ZYN_PCH_MAKER_${group})
  if(maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
    if(NOT group STREQUAL "own")
      set_property(GLOBAL PROPERTY ZYN_PCH_MAKER_${group} ${target})
    endif()
  endif()
endfunction()

function(zyn_subsystem folder)
  set(name zyn_${folder})
  set(include_root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${include_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${include_root}/${folder} SYMBOLIC)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${include_root})
    target_link_libraries(${name} PUBLIC ${ARGN})
    zyn_unity(${name})
    # The scene compiles with options of its own (see its CMakeLists.txt).
    if(folder STREQUAL "scene")
      zyn_precompile(${name} own ${ZYN_COMMON_HEADERS})
    else()
      zyn_precompile(${name} libraries ${ZYN_COMMON_HEADERS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${include_root})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# zyn_tests(<folder> <libraries>...)
# Builds tests/<folder>/*.cpp into one GoogleTest executable, registered with CTest.
# With ZYN_TEST_SUITES set (a regular expression of suite names), only the
# test files that hold one of those suites are built, with the helpers
# beside them: scripts/tsan.sh builds just the threaded suites so.
set(ZYN_TEST_SUITES "" CACHE STRING "build only the test files holding these suites (a regular expression), all when empty")
function(zyn_tests folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  # Fixtures that several programs share are built once, in their own
  # library (zyn_test_fixtures), which the folder's program links instead.
  get_property(shared_fixtures GLOBAL PROPERTY ZYN_SHARED_TEST_FIXTURES)
  if(shared_fixtures AND sources)
    list(REMOVE_ITEM sources ${shared_fixtures})
  endif()
  if(ZYN_TEST_SUITES)
    set(kept)
    foreach(source IN LISTS sources)
      set(holds_suite)
      if(source MATCHES "_test\\.cpp$")
        file(STRINGS ${source} holds_suite LIMIT_COUNT 1
             REGEX "^TEST(_F|_P)?\\((${ZYN_TEST_SUITES}),")
      endif()
      if(NOT source MATCHES "_test\\.cpp$" OR holds_suite)
        list(APPEND kept ${source})
      endif()
    endforeach()
    set(sources ${kept})
  endif()
  if(NOT sources)
    return()
  endif()
  set(name zyn_${folder}_tests)
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/sanitizer_defaults.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} zyn_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  zyn_test_code_options(${name})
  # A program of a few chosen files (ZYN_TEST_SUITES) stays one unit a
  # file: its batches would not be the full program's, whose names are the
  # ones kept apart.
  if(NOT ZYN_TEST_SUITES)
    zyn_unity(${name})
  endif()
  zyn_precompile(${name} tests ${ZYN_COMMON_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
  # The software rasterizer draws the test programs' small offscreen frames
  # in the drawing thread: a worker per processor in each of the hundreds of
  # test processes only oversubscribes the machine, and the leak checker
  # stops every thread still alive at exit. The program's own runs keep the
  # workers.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZYN2_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                                  ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:0")
endfunction()

# zyn_test_fixtures(<name> SOURCES <files>... LIBRARIES <libraries>...)
# Builds test fixtures that the programs of several test folders use into
# the static library <name>, compiled once and linked by each of those
# programs (the program of the folder they lie in too: zyn_tests leaves them
# out of its sources). One library a layer, linking only the engine library
# it supports, so a test program waits for no library above its own.
# Call it before the zyn_tests of the folder that holds the sources.
function(zyn_test_fixtures name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES")
  # Whole paths, as zyn_tests' glob gives them, so that each file is left out.
  set(sources)
  foreach(source IN LISTS arg_SOURCES)
    get_filename_component(source ${source} ABSOLUTE)
    list(APPEND sources ${source})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${arg_LIBRARIES} zyn_test_support GTest::gtest)
  zyn_test_code_options(${name})
  set_property(GLOBAL APPEND PROPERTY ZYN_SHARED_TEST_FIXTURES ${sources})
endfunction()
