# Test files of the FITS reader and writer.
pkg_check_modules(CFITSIO REQUIRED IMPORTED_TARGET cfitsio)
find_program(FITSVERIFY_EXE fitsverify)
target_sources(nebulka_test_support PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/../support/FitsTestFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/../support/FitsCfitsio.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/../support/FitsAllocationProbe.cpp
)
target_link_libraries(nebulka_test_support PUBLIC PkgConfig::CFITSIO)
target_sources(nebulka_core_tests PRIVATE
  FitsReaderTests.cpp
  FitsHostileTests.cpp
  FitsWriterTests.cpp
  FitsRealFileTests.cpp
)
if(FITSVERIFY_EXE)
  set_source_files_properties(FitsWriterTests.cpp PROPERTIES COMPILE_DEFINITIONS "NEBULKA_FITSVERIFY=\"${FITSVERIFY_EXE}\"")
endif()

# Every core test again, from the build with AddressSanitizer and UBSan that
# scripts/test makes first.
set(NEBULKA_SANITIZED_TESTS "" CACHE FILEPATH "Core test program built with the sanitizers")
if(NEBULKA_SANITIZED_TESTS AND NOT NEBULKA_SANITIZE)
  add_test(NAME CoreSanitized COMMAND ${NEBULKA_SANITIZED_TESTS})
  set_tests_properties(CoreSanitized PROPERTIES LABELS "core;sanitize"
    ENVIRONMENT "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

# A bounded fuzz run of the FITS loader (programs from the clang tree).
set(NEBULKA_FUZZ_PROGRAMS "" CACHE PATH "Folder of the libFuzzer programs")
set(NEBULKA_FUZZ_SECONDS 50 CACHE STRING "Length of the fuzz run in seconds")
if(NEBULKA_FUZZ_PROGRAMS)
  add_test(NAME FitsFuzz
    COMMAND ${PROJECT_SOURCE_DIR}/fuzz/run-fits-fuzz.sh ${NEBULKA_FUZZ_PROGRAMS}/fits_fuzz
            ${NEBULKA_FUZZ_PROGRAMS}/fits_fuzz_seeds ${CMAKE_BINARY_DIR}/fuzz-fits ${NEBULKA_FUZZ_SECONDS})
  set_tests_properties(FitsFuzz PROPERTIES LABELS "fuzz;slow" TIMEOUT 300)
endif()

# nebulka-cli info --json gives well-formed JSON with the cards and the
# per-channel figures, for a generated frame and for a refused file.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_test(NAME FitsInfoJson
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/FitsInfoJson.py $<TARGET_FILE:nebulka-cli>
            ${CMAKE_CURRENT_BINARY_DIR}/fits-info-json)
  set_tests_properties(FitsInfoJson PROPERTIES LABELS "core;cli")
endif()
