# The executable of a test suite, linked with GoogleTest and the test support, in <build>/tests.
function(tracelet_test_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} tracelet_test_support
                          GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# tracelet_add_test_suite(<name> SOURCES ... LIBRARIES ...)
# One GoogleTest executable per source folder; every test runs with the offscreen Qt platform
# so widget tests need no display.
function(tracelet_add_test_suite name)
    tracelet_test_executable(${name} ${ARGN})
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
                   TIMEOUT 300)
endfunction()

# tracelet_add_desktop_test_suite(<name> SOURCES ... LIBRARIES ...)
# A GoogleTest executable whose tests need a real desktop: focus that moves between top-level
# windows and clicks that the X server delivers. It runs as one test on a private X server with
# a window manager (tests/support/with-window-manager), labelled "desktop".
function(tracelet_add_desktop_test_suite name)
    tracelet_test_executable(${name} ${ARGN})
    add_test(NAME ${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/support/with-window-manager
                     $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS desktop TIMEOUT 300)
endfunction()
