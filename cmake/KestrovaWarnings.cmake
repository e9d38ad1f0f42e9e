# Applied to every target of ours through kestrova_target_defaults().
function(kestrova_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KESTROVA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

if(KESTROVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
