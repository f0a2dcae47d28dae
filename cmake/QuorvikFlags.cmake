# Compiler flags shared by every target of the project.
add_compile_options(-Wall -Wextra)
if(QUORVIK_WERROR)
  add_compile_options(-Werror)
endif()

if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  # SSE2 is on every CPU the host runs on; floating point stays on the x87
  # unit because the progress arithmetic is specified in extended precision.
  # A Delphi-built host calls with the stack aligned to 4 bytes only, so no
  # function may assume more on entry. (The x64 convention keeps the stack
  # aligned to 16 bytes at every call and has SSE2 by definition.)
  add_compile_options(-msse2 -mfpmath=387 -mincoming-stack-boundary=2)
endif()
if(WIN32)
  # Every function and datum in a section of its own, so that the DLL's
  # link (--gc-sections) keeps only what its exports reach.
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-static -static-libgcc -static-libstdc++)
  # Reproducible images: no time stamp in the PE header.
  add_link_options(-Wl,--no-insert-timestamp)
endif()

if(QUORVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
