# Run by CTest when it reads the tests (a TEST_INCLUDE_FILES script that
# quorvik_add_wine_test generates): one CTest test per GoogleTest case of a
# Windows program's run under Wine.
#
# quorvik_wine_cases(EXECUTABLE RUNNER FILTER SUFFIX BASE PROPERTIES): the
# program lists its cases (with FILTER, when given) into BASE.list once
# after every build, written to a file rather than a pipe, since Wine's
# services outlive the program and would hold a pipe open; BASE.tests.cmake
# adds a test per case, named CASE followed by SUFFIX, running just that
# case through RUNNER, labelled "case", with the CTest PROPERTIES (CMake
# code) and skipped when GoogleTest skips it.
function(quorvik_wine_cases executable runner filter suffix base properties)
  if(NOT EXISTS "${executable}")
    return()
  endif()
  if(NOT EXISTS "${base}.tests.cmake" OR "${executable}" IS_NEWER_THAN "${base}.tests.cmake"
     OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${base}.tests.cmake"
     OR "${CMAKE_CURRENT_FUNCTION_LIST_FILE}" IS_NEWER_THAN "${base}.tests.cmake")
    set(arguments --gtest_list_tests)
    if(NOT filter STREQUAL "")
      list(APPEND arguments "--gtest_filter=${filter}")
    endif()
    execute_process(COMMAND "${runner}" "${executable}" ${arguments}
                    INPUT_FILE /dev/null OUTPUT_FILE "${base}.list" ERROR_FILE "${base}.list.err"
                    RESULT_VARIABLE status TIMEOUT 120)
    if(NOT status STREQUAL "0")
      message(WARNING "${executable} did not list its cases (${status}); see ${base}.list.err")
      return()
    endif()
    # "Suite." lines, then "  Case" lines, each perhaps with "  # ..." after.
    file(STRINGS "${base}.list" lines)
    set(script "")
    set(suite "")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "#.*" "" line "${line}")
      if(line MATCHES "^([^ ]+)\\.[ ]*$")
        set(suite "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  +([^ ]+)" AND NOT suite STREQUAL "")
        set(case "${suite}.${CMAKE_MATCH_1}")
        string(APPEND script
          "add_test([==[${case}${suffix}]==] [==[${runner}]==] [==[${executable}]==]"
          " [==[--gtest_filter=${case}]==])\n"
          "set_tests_properties([==[${case}${suffix}]==] PROPERTIES LABELS case"
          " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ${properties})\n")
      endif()
    endforeach()
    file(WRITE "${base}.tests.cmake" "${script}")
  endif()
  include("${base}.tests.cmake")
endfunction()
