include(GoogleTest)

# orvelo_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable; every case becomes its own CTest test. Widget tests run
# on the offscreen platform so they need no display.
function(orvelo_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} orvelo_testsupport GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
