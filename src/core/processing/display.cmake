# Files of this piece of the core (kept apart so that parallel work never edits the same list).
target_sources(nebulka_core PRIVATE
  processing/RecomputeSlice.cpp
  processing/Histograms.cpp
  processing/Stretch.cpp
  processing/Recompute.cpp
  processing/Lanczos.cpp
  view/PictureWriter.cpp
  view/Navigator.cpp
  view/Reduction.cpp
  view/ImageDocument.cpp
)
target_link_libraries(nebulka_core PUBLIC PkgConfig::TURBOJPEG PkgConfig::PNG)
# The float pixel loops are vectorised, with single min/max instructions for
# the clamps, only when comparisons may be assumed not to trap and no value to
# be NaN, infinite or a negative zero. The file recognises NaN and infinite
# samples by their bits before any arithmetic and replaces them, so results
# are unchanged (no reassociation, no contraction).
set_source_files_properties(processing/RecomputeSlice.cpp PROPERTIES COMPILE_OPTIONS
  "-fno-trapping-math;-ffinite-math-only;-fno-signed-zeros")

# The float loops, once per instruction set; the program picks the build the
# processor runs (see processing/WideKernels.h). Same float rules as above,
# and no contraction into fused multiply-adds, so every build gives the same
# bytes.
nebulka_kernel_sources(processing/WideKernelsBaseline.cpp processing/WideKernelsAvx2.cpp
  processing/WideKernelsAvx512.cpp -fno-trapping-math -ffinite-math-only -fno-signed-zeros -ffp-contract=off)
