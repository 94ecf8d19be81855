# What the Windows host build takes from Debian's packages. toml++ and CLI11 are header-only: their
# folders are reached through a folder of links of our own, so that the host's /usr/include (with
# its C library headers) never enters the Windows compiler's search path. GoogleTest is built from
# Debian's source package for the tests that run under wine64.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(folder toml++ CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${host_headers}/${folder} SYMBOLIC)
endforeach()
add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
target_include_directories(tomlplusplus::tomlplusplus SYSTEM INTERFACE ${host_headers})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${host_headers})

set(OSTREL_STAGE_DIR ${CMAKE_BINARY_DIR}/ostrel)
file(MAKE_DIRECTORY ${OSTREL_STAGE_DIR})
add_custom_target(ostrel_stage ALL)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
# Optimising GoogleTest's one large source took the cross compiler over a minute; the tests spend
# no time in it worth saving.
target_link_libraries(gtest PRIVATE ostrel_test_build)
target_link_libraries(gtest_main PRIVATE ostrel_test_build)
include(GoogleTest)

# The tests run under wine64 in a prefix of this build folder's own, created on first use.
find_program(OSTREL_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT OSTREL_WINE64)
  find_program(OSTREL_WINE64 NAMES wine64 wine)
endif()
set(OSTREL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${OSTREL_WINEPREFIX}
                                  WINEDEBUG=-all ${OSTREL_WINE64})
