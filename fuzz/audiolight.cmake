# The audio light's outside input: WAV files for the capture program, level
# frames from another process, the audio style file, capture commands.
brom_fuzzer(fuzz_audio_capture SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_audio_capture.cpp
  DEPS brom_audio_capture_core brom_audiolight)
