include(GoogleTest)

# orvelo_add_gtest(<name> [PLAIN] [SERIAL] [ALONE <gtest pattern>] SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every case becomes its own CTest test. Its main starts a
# QApplication, and widget tests run on the offscreen platform so they need no display.
# PLAIN links the Qt-free main instead, for tests of code without Qt (the engine).
# SERIAL runs each case alone, for cases whose point is keeping pace in real time.
# ALONE takes the cases matching a pattern out of the parallel run and runs them together
# as one test, alone, for timing cases in a binary whose other cases may run in parallel.
# Each call also writes tests/whole-run/<name>.txt in the build folder: the binary's path
# and the cases a run of the whole binary beside others leaves out (the ALONE pattern, or
# every case for SERIAL), which `scripts/test --whole` reads. The cases such a run covers
# carry the CTest label "whole", so that `ctest -LE whole` runs every other test.
function(orvelo_add_gtest name)
  cmake_parse_arguments(ARG "PLAIN;SERIAL" "ALONE" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${ORVELO_TEST_PROGRAM_OPTIONS})
  if(ARG_PLAIN)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvelo_engine_testmain GTest::gmock)
  else()
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvelo_testsupport GTest::gmock)
  endif()
  set(case_properties LABELS whole)
  if(ARG_SERIAL)
    set(case_properties RUN_SERIAL TRUE)
  endif()
  set(filter)
  if(ARG_ALONE)
    set(filter TEST_FILTER "-${ARG_ALONE}")
    add_test(NAME ${name}.RunAlone COMMAND ${name} --gtest_filter=${ARG_ALONE})
    set_tests_properties(${name}.RunAlone PROPERTIES
                         ENVIRONMENT "QT_QPA_PLATFORM=offscreen" RUN_SERIAL TRUE)
  endif()
  set(left_out "${ARG_ALONE}")
  if(ARG_SERIAL)
    set(left_out "*")
  endif()
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/tests/whole-run/${name}.txt"
       CONTENT "$<TARGET_FILE:${name}>\t${left_out}\n")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    ${filter}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ${case_properties})
endfunction()
