# Files of this piece of the core (kept apart so that parallel work never edits the same list).
target_sources(nebulka_core PRIVATE
  processing/RecomputeSlice.cpp
  processing/Histograms.cpp
  processing/Stretch.cpp
  processing/Recompute.cpp
  processing/Lanczos.cpp
  view/PictureWriter.cpp
  view/Navigator.cpp
  view/RenderChain.cpp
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
set(_nebulka_kernel_flags -fno-trapping-math -ffinite-math-only -fno-signed-zeros -ffp-contract=off)
target_sources(nebulka_core PRIVATE processing/WideKernelsBaseline.cpp)
set_source_files_properties(processing/WideKernelsBaseline.cpp PROPERTIES COMPILE_OPTIONS "${_nebulka_kernel_flags}")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  target_sources(nebulka_core PRIVATE processing/WideKernelsAvx2.cpp processing/WideKernelsAvx512.cpp)
  set_source_files_properties(processing/WideKernelsAvx2.cpp PROPERTIES COMPILE_OPTIONS
    "${_nebulka_kernel_flags};-march=x86-64-v3;-mtune=generic")
  set_source_files_properties(processing/WideKernelsAvx512.cpp PROPERTIES COMPILE_OPTIONS
    "${_nebulka_kernel_flags};-march=x86-64-v4;-mtune=generic")
endif()
