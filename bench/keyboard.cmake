# The keyboard's lighting engine: one step and its light stream per frame.
if(TARGET brom_keyboard)
  brom_bench(bench_keyboard SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_keyboard.cpp
    DEPS brom_keyboard)
endif()

# The light stream against the simulated keyboard at 1 ms per report.
if(TARGET brom_keyboard AND TARGET brom_sim_models)
  brom_bench(bench_keyboard_stream SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_keyboard_stream.cpp
    DEPS brom_keyboard brom_sim_models brom_sim)
endif()
