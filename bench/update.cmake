# Update packages: the signature check over a whole file, and the answer parser.
if(TARGET brom_update)
  find_package(OpenSSL REQUIRED)
  brom_bench(bench_update SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bench_update.cpp
    DEPS brom_update OpenSSL::Crypto)
endif()
