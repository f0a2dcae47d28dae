# GoogleTest built in-tree from the system's sources, for either target.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
if(WIN32)
  # The cross compiler uses the win32 thread model; no winpthread DLL.
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest's own sources are not ours to keep warning-free.
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()
if(WIN32)
  # GoogleTest's Notification needs std::mutex, which the cross compiler's
  # win32 thread model lacks: every user of GoogleTest gets a replacement.
  target_compile_definitions(gtest PUBLIC GTEST_HAS_NOTIFICATION_=1)
  target_compile_options(gtest PUBLIC
    "$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/GtestNotification.h>")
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
  target_link_libraries(${target} PRIVATE gtest_main gmock)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
