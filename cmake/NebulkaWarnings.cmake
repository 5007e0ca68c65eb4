# Warnings and sanitizers are set per target, never globally.
function(nebulka_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

function(nebulka_sanitize target)
  if(NEBULKA_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
