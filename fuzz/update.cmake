# The update service's answer, read from arbitrary bytes.
brom_fuzzer(fuzz_update_answer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_update_answer.cpp
  DEPS brom_update)
