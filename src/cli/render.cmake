# Extra files of the CLI pieces.
target_sources(nebulka-cli PRIVATE
  BenchOrientation.cpp
)
