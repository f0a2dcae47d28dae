# Accelerated block functions: each sibling source is compiled for the
# instructions it uses and runs only after the dispatch has seen them in
# CPUID, so the rest of the library stays built for the baseline CPU.
target_sources(quorvik_hashes PRIVATE
  CpuFeatures.cpp
  HashSHA1Shani.cpp
  HashSHA256Shani.cpp
  HashSHA512Ssse3.cpp
  HashSHA512Avx2.cpp
  HashSHA512Avx512.cpp
)
set_source_files_properties(HashSHA1Shani.cpp HashSHA256Shani.cpp
  PROPERTIES COMPILE_OPTIONS "-msha;-mssse3;-msse4.1")
set_source_files_properties(HashSHA512Ssse3.cpp
  PROPERTIES COMPILE_OPTIONS "-mssse3")
set_source_files_properties(HashSHA512Avx2.cpp
  PROPERTIES COMPILE_OPTIONS "-mavx2")
set_source_files_properties(HashSHA512Avx512.cpp
  PROPERTIES COMPILE_OPTIONS "-mavx512f;-mavx512vl")
