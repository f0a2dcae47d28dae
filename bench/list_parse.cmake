# The checksum-list benchmark: bytes to entries for a list of 1,000,000
# entries. Included from bench/CMakeLists.txt.
add_executable(list_parse ${CMAKE_CURRENT_LIST_DIR}/list_parse.cpp)
target_link_libraries(list_parse PRIVATE quorvik_logic)
