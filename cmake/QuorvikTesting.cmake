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
# test case becomes a CTest test; under Wine the program is one CTest test,
# since starting a Windows program for each case costs far more.
function(quorvik_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE quorvik_options GTest::gtest_main GTest::gmock)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
