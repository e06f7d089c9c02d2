# The keyboard's lighting engine: one step and its light stream per frame.
if(TARGET brom_keyboard)
  brom_bench(bench_keyboard SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_keyboard.cpp
    DEPS brom_keyboard)
endif()
