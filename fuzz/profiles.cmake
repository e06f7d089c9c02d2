# Profile files of every kind, loaded from arbitrary bytes.
brom_fuzzer(fuzz_profile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_profile.cpp DEPS brom_profiles)
# The profile list of a device folder, read from arbitrary bytes and changed.
brom_fuzzer(fuzz_profile_list SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_profile_list.cpp
  DEPS brom_profiles)
# Configuration files a user may edit: the colour picker's and the update service's.
brom_fuzzer(fuzz_config_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_config_file.cpp
  DEPS brom_profiles brom_update)
