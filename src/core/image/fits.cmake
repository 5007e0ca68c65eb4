# Files of this piece of the core (kept apart so that parallel work never edits the same list).
target_sources(nebulka_core PRIVATE
  image/FitsConvert.cpp
)

# The byte-order loops, once per instruction set (see image/FitsKernels.h).
nebulka_kernel_sources(image/FitsKernelsBaseline.cpp image/FitsKernelsAvx2.cpp image/FitsKernelsAvx512.cpp)
