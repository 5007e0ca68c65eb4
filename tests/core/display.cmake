# Test files of one piece of the core.
target_sources(nebulka_core_tests PRIVATE
  StretchMappingTests.cpp
  StretchAutoTests.cpp
  RecomputeWorkersTests.cpp
  KernelBuildTests.cpp
  SampleBufferTests.cpp
  LanczosTests.cpp
  RenderPictureTests.cpp
)
