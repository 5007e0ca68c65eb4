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
  view/RenderChain.cpp
)
target_link_libraries(nebulka_core PUBLIC PkgConfig::TURBOJPEG PkgConfig::PNG)
# The float pixel loop is vectorised only when comparisons may be assumed not
# to trap; results are unchanged (no reassociation, no contraction).
set_source_files_properties(processing/RecomputeSlice.cpp PROPERTIES COMPILE_OPTIONS -fno-trapping-math)
