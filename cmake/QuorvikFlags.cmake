# The project's own options, as the interface target quorvik_options that
# every target of the project links (quorvik_check_options checks that none
# is left out). Only what the host's calling convention asks of all code is
# set for the whole tree: GoogleTest, when built from its sources, gets that
# and otherwise its own build's flags.
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # SSE2 is on every CPU the host runs on; floating point stays on the x87
  # unit because the progress arithmetic is done in extended precision. A
  # Delphi-built host calls with the stack aligned to 4 bytes only, so no
  # function may assume more on entry: test code runs inside the callbacks
  # too, and GoogleTest's with it. (The x64 convention keeps the stack
  # aligned to 16 bytes at every call and has SSE2 by definition.)
  add_compile_options(-msse2 -mfpmath=387 -mincoming-stack-boundary=2)
endif()

add_library(quorvik_options INTERFACE)
target_compile_options(quorvik_options INTERFACE -Wall -Wextra $<$<BOOL:${QUORVIK_WERROR}>:-Werror>)

if(WIN32)
  # Every function and datum in a section of its own, so that the DLL's
  # link (--gc-sections) keeps only what its exports reach.
  target_compile_options(quorvik_options INTERFACE -ffunction-sections -fdata-sections)
  # No MinGW run-time DLL beside the programs: Wine and the host find none.
  target_link_options(quorvik_options INTERFACE -static -static-libgcc -static-libstdc++)
  # Reproducible images: no time stamp in the PE header.
  target_link_options(quorvik_options INTERFACE -Wl,--no-insert-timestamp)
endif()

if(QUORVIK_SANITIZE)
  target_compile_options(quorvik_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  target_link_options(quorvik_options INTERFACE -fsanitize=address,undefined)
endif()
if(QUORVIK_FUZZ)
  # Coverage for libFuzzer in every unit the fuzzer runs; the fuzzer's own
  # link adds the driver (tests/fuzz).
  target_compile_options(quorvik_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# quorvik_check_options(): fails the configuration when a target made in
# the project's own source tree compiles or links without quorvik_options:
# it would build without the warnings, the sanitizers or, for Windows, the
# static run-time. Called once every target has been made.
function(quorvik_check_options)
  set(missing)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
      # GoogleTest's tree, when built from its sources, is not ours.
      if(subdir MATCHES "^${PROJECT_SOURCE_DIR}/")
        list(APPEND dirs ${subdir})
      endif()
    endforeach()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        get_target_property(links ${target} LINK_LIBRARIES)
        if(NOT "quorvik_options" IN_LIST links)
          list(APPEND missing ${target})
        endif()
      endif()
    endforeach()
  endwhile()
  if(missing)
    message(FATAL_ERROR "targets without the project's options (link quorvik_options): ${missing}")
  endif()
endfunction()
