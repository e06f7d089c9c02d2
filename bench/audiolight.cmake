# The audio light: the capture program's frame and the main program's level
# processing.
if(TARGET brom_audio_capture_core)
  brom_bench(bench_audio SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_audio.cpp
    DEPS brom_audio_capture_core brom_audiolight)
endif()
