# GoogleTest: Debian's package natively, the sources in /usr/src/googletest for
# the cross build. vantelle_add_test(NAME SOURCES... LIBS ...) makes one test
# program and registers it with CTest (natively, each of its cases).
if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # GoogleTest's own sources are not held to this project's warning flags.
  foreach(target gtest gtest_main gmock gmock_main)
    if(TARGET ${target})
      target_compile_options(${target} PRIVATE -Wno-error)
    endif()
  endforeach()
  set(VANTELLE_GTEST_LIBS gtest gtest_main)
else()
  find_package(GTest REQUIRED)
  set(VANTELLE_GTEST_LIBS GTest::gtest GTest::gtest_main)
endif()
include(GoogleTest)

function(vantelle_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${VANTELLE_GTEST_LIBS})
  if(CMAKE_CROSSCOMPILING)
    # Under Wine every start of a program costs about a second: each test
    # program runs once, as one CTest test, rather than once per case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                         PROPERTIES TIMEOUT 300 LABELS ${name})
  endif()
endfunction()
