# korva_test_folder(name libs...): one test program of every *_test.cpp in the calling folder.
function(korva_test_folder name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest_main)
  # Parameterised cases are named by their suites' name generators; the printed parameter
  # would only lengthen every line of the test output.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 NO_PRETTY_VALUES
                       PROPERTIES ENVIRONMENT "KORVA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
