# The batch check: list reading, the verification log with its regional
# settings, and the CheckHashesFromFile export.
target_sources(Quorvik PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BatchCheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LocaleSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LogFile.cpp
)
