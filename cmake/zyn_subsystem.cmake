# zyn_subsystem(<folder> [<lower subsystem libraries>...])
# Builds src/<folder>/*.cpp (recursively) into the static library zyn_<folder>.
# A folder with no sources yet becomes an interface library, so the link
# order of the subsystems stays the same while they fill in.
function(zyn_subsystem folder)
  set(name zyn_${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# zyn_tests(<folder> <libraries>...)
# Builds tests/<folder>/*.cpp into one GoogleTest executable, registered with CTest.
function(zyn_tests folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(name zyn_${folder}_tests)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} zyn_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZYN2_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
