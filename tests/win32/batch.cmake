# CheckHashesFromFile as a host sees it, on the DLL harness.
set(batch_sources ${CMAKE_CURRENT_LIST_DIR}/BatchHost.cpp)

quorvik_add_gtest(quorvik_batch_tests ${CMAKE_CURRENT_LIST_DIR}/BatchCheckTests.cpp ${batch_sources})
target_link_libraries(quorvik_batch_tests PRIVATE quorvik_dll_harness)
add_dependencies(quorvik_batch_tests Quorvik quorvik_read_fail_shim)

# A read that fails, through the read-failure shim, in its own run.
add_test(NAME quorvik_batch_read_failure
  COMMAND quorvik_batch_tests --gtest_filter=BatchReadFailure*)
set_tests_properties(quorvik_batch_read_failure PROPERTIES
  ENVIRONMENT "LD_PRELOAD=${QUORVIK_READ_FAIL_PRELOAD};QUORVIK_FAIL_READS_OF=${QUORVIK_SCRATCH}/batch-read-failure/fails.bin")

# The log's time stamp and code page under the Windows locales that Wine
# takes from LC_ALL (compiled into the build's locales folder). Wine writes
# the starting process's regional settings into the prefix's registry, where
# every other process of the prefix reads them: these runs go alone.
add_executable(quorvik_batch_locale_tests ${CMAKE_CURRENT_LIST_DIR}/BatchLocaleTests.cpp
                                          ${batch_sources})
target_link_libraries(quorvik_batch_locale_tests PRIVATE quorvik_dll_harness gtest_main gmock)
add_dependencies(quorvik_batch_locale_tests Quorvik)
foreach(case "ru_RU;*" "en_US;-*Cyrillic*" "ja_JP;-*Cyrillic*")
  list(GET case 0 locale)
  list(GET case 1 filter)
  add_test(NAME quorvik_batch_locale_${locale}
    COMMAND quorvik_batch_locale_tests --gtest_filter=${filter})
  set_tests_properties(quorvik_batch_locale_${locale} PROPERTIES
    ENVIRONMENT "LC_ALL=${locale}.UTF-8" RUN_SERIAL TRUE)
endforeach()

# A host whose manifest makes UTF-8 the process's ANSI code page.
quorvik_add_gtest(quorvik_batch_utf8_host ${CMAKE_CURRENT_LIST_DIR}/BatchUtf8Tests.cpp
                  ${batch_sources} ${CMAKE_CURRENT_LIST_DIR}/Utf8Host.rc)
target_link_libraries(quorvik_batch_utf8_host PRIVATE quorvik_dll_harness)
add_dependencies(quorvik_batch_utf8_host Quorvik)

# Wine's services are started by the harness's fixture, away from CTest's
# pipes.
set_tests_properties(quorvik_batch_tests quorvik_batch_read_failure quorvik_batch_locale_ru_RU
                     quorvik_batch_locale_en_US quorvik_batch_locale_ja_JP quorvik_batch_utf8_host
                     PROPERTIES FIXTURES_REQUIRED quorvik_dll_files)
