# Loops built once per instruction set (see src/core/platform/CpuLevel.h):
#   nebulka_kernel_sources(<baseline.cpp> <avx2.cpp> <avx512.cpp> [compile options...])
# adds the baseline file to nebulka_core everywhere and, on x86-64, the other
# two compiled for x86-64-v3 and x86-64-v4. The program picks at run time.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(NEBULKA_X86_64 ON)
else()
  set(NEBULKA_X86_64 OFF)
endif()

function(nebulka_kernel_sources baseline avx2 avx512)
  target_sources(nebulka_core PRIVATE ${baseline})
  set_source_files_properties(${baseline} PROPERTIES COMPILE_OPTIONS "${ARGN}")
  if(NEBULKA_X86_64)
    target_sources(nebulka_core PRIVATE ${avx2} ${avx512})
    set_source_files_properties(${avx2} PROPERTIES COMPILE_OPTIONS "${ARGN};-march=x86-64-v3;-mtune=generic")
    set_source_files_properties(${avx512} PROPERTIES COMPILE_OPTIONS "${ARGN};-march=x86-64-v4;-mtune=generic")
  endif()
endfunction()
