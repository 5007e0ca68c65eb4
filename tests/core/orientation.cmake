# Test files of one piece of the core.
target_sources(nebulka_core_tests PRIVATE
  RotationTests.cpp
  DebayerTests.cpp
  DebayerWorkerTests.cpp
)
