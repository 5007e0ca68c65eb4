# Files of this piece of the core (kept apart so that parallel work never edits the same list).
target_sources(nebulka_core PRIVATE
  processing/RecomputeSlice.cpp
  processing/Resamplers.cpp
  processing/Histograms.cpp
  processing/Stretch.cpp
  processing/Recompute.cpp
  processing/Lanczos.cpp
  view/PictureWriter.cpp
  view/Navigator.cpp
)
target_link_libraries(nebulka_core PUBLIC PkgConfig::TURBOJPEG PkgConfig::PNG)
