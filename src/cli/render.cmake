# Extra files of the CLI pieces.
target_sources(nebulka-cli PRIVATE
  BenchOrientation.cpp
)
# FITS load bench: cfitsio as the reference reader, when it is installed.
pkg_check_modules(CLI_CFITSIO IMPORTED_TARGET cfitsio)
if(CLI_CFITSIO_FOUND)
  target_link_libraries(nebulka-cli PRIVATE PkgConfig::CLI_CFITSIO)
  set_property(SOURCE BenchLoad.cpp APPEND PROPERTY COMPILE_DEFINITIONS NEBULKA_HAVE_CFITSIO=1)
endif()
