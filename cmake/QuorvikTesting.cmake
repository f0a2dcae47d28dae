# GoogleTest: the build machine's own when it has one built for the target
# (Debian's libgtest-dev, natively), otherwise built in-tree from the
# system's sources (/usr/src/googletest, QUORVIK_GTEST_SOURCE), as for the
# Windows targets. Either way the project's tests link GTest::gtest,
# GTest::gtest_main and GTest::gmock.
set(QUORVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest's sources, built when no GoogleTest package is found for the target")
find_package(GTest 1.10 CONFIG QUIET)
if(GTest_FOUND)
  message(STATUS "GoogleTest ${GTest_VERSION}: the package in ${GTest_DIR}")
else()
  message(STATUS "GoogleTest: built from ${QUORVIK_GTEST_SOURCE}")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  if(WIN32)
    # The cross compiler uses the win32 thread model; no winpthread DLL.
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  endif()
  add_subdirectory(${QUORVIK_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(t gtest gtest_main gmock gmock_main)
    # GoogleTest's own sources are not ours to keep warning-free.
    target_compile_options(${t} PRIVATE -w)
    # The package's names (GoogleTest's own build makes them from 1.11 on).
    if(NOT TARGET GTest::${t})
      add_library(GTest::${t} ALIAS ${t})
    endif()
  endforeach()
  if(WIN32)
    # GoogleTest's Notification needs std::mutex, which the cross compiler's
    # win32 thread model lacks: every user of GoogleTest gets a replacement.
    target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
    target_compile_options(gtest PUBLIC
      "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/GtestNotification.h>")
  endif()
endif()

include(GoogleTest)

if(WIN32)
  # Windows programs run under Wine with a private prefix inside the build
  # folder; the wrapper sets the prefix, the locale search path and quiet
  # logging. 64-bit programs run on the 64-bit loader, which Debian keeps
  # off PATH.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    find_program(QUORVIK_WINE_LOADER wine64 PATHS /usr/lib/wine REQUIRED)
  else()
    set(QUORVIK_WINE_LOADER wine)
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run.sh
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run.sh)
endif()

# quorvik_add_gtest(target source...): one GoogleTest program. Natively every
# test case becomes a CTest test; under Wine the program is one CTest test
# (quorvik_add_wine_test), since starting a Windows program for each case
# costs far more, with a test per case beside it to pick by hand.
function(quorvik_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE quorvik_options GTest::gtest_main GTest::gmock)
  if(WIN32)
    quorvik_add_wine_test(${target} ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# quorvik_add_wine_test(name target [filter]): the CTest test NAME runs the
# Windows program TARGET under Wine, whole or with the GoogleTest filter
# FILTER. Beside it every case of that run is a CTest test of its own,
# labelled "case", which the presets leave out and `ctest -R` in the build
# folder picks: named as GoogleTest names it, with "@NAME" after it when
# NAME is another run than the program's own, it runs in NAME's
# environment, fixtures and serial order as they stand once the folder's
# CMakeLists.txt is done. The cases are listed by CTest when it starts
# (cmake/WineCases.cmake), again only after the program was rebuilt.
function(quorvik_add_wine_test name target)
  set(filter "")
  if(ARGC GREATER 2)
    set(filter "${ARGV2}")
    add_test(NAME ${name} COMMAND ${target} --gtest_filter=${filter})
  else()
    add_test(NAME ${name} COMMAND ${target})
  endif()
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL quorvik_add_wine_cases [==[${name}]==] [==[${target}]==] [==[${filter}]==])")
endfunction()

function(quorvik_add_wine_cases name target filter)
  set(suffix "")
  if(NOT name STREQUAL target)
    set(suffix "@${name}")
  endif()
  # Every case needs the fixture files and Wine's services started away
  # from CTest's pipes.
  set(properties "FIXTURES_REQUIRED quorvik_dll_files")
  foreach(property ENVIRONMENT RUN_SERIAL TIMEOUT)
    get_test_property(${name} ${property} value)
    if(NOT value STREQUAL "NOTFOUND")
      string(APPEND properties " ${property} [==[${value}]==]")
    endif()
  endforeach()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name}_cases)
  file(GENERATE OUTPUT ${base}.cmake CONTENT "include([==[${QUORVIK_WINE_CASES_SCRIPT}]==])
quorvik_wine_cases(
  [==[$<TARGET_FILE:${target}>]==] [==[${CMAKE_BINARY_DIR}/wine-run.sh]==]
  [==[${filter}]==] [==[${suffix}]==] [==[${base}]==] [===[${properties}]===])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}.cmake)
endfunction()
set(QUORVIK_WINE_CASES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WineCases.cmake)
