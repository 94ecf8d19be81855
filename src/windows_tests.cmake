# Tests of the Windows host, run under wine64 (CMAKE_CROSSCOMPILING_EMULATOR): the Windows platform
# with non-ASCII names, and the core's tests that need no POSIX host.
set(windows_test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/platform_win32_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/platform/process_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/input/options_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/project/console_test.cpp)
add_executable(echo_arguments ${CMAKE_CURRENT_SOURCE_DIR}/platform/test_helper/echo_arguments.cpp)
target_link_libraries(echo_arguments PRIVATE ostrel_core)
add_executable(ostrel_windows_tests ${windows_test_sources})
ostrel_compile_in_batches(ostrel_windows_tests)
target_link_libraries(ostrel_windows_tests PRIVATE ostrel_core ostrel_test_build GTest::gtest_main)
add_dependencies(ostrel_windows_tests echo_arguments)
# One run of wine for all of them: starting wine costs more than the tests themselves.
add_test(NAME windows_unit_tests COMMAND ostrel_windows_tests)
set_tests_properties(windows_unit_tests PROPERTIES LABELS "unit;windows" TIMEOUT 300)
