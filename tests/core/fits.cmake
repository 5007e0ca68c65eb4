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
)
if(FITSVERIFY_EXE)
  set_source_files_properties(FitsWriterTests.cpp PROPERTIES COMPILE_DEFINITIONS "NEBULKA_FITSVERIFY=\"${FITSVERIFY_EXE}\"")
endif()
