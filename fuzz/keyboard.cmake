# The keyboard's lighting engine fed from outside: audio level frames and
# colours (another process), key events and the LED map (the keyboard).
brom_fuzzer(fuzz_keyboard_audio SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_keyboard_audio.cpp
  DEPS brom_keyboard)
