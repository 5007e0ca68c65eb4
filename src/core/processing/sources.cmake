target_sources(nebulka_core PRIVATE
  processing/RecomputeSlice.cpp
  processing/Resamplers.cpp
)
