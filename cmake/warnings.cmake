# Warnings for every target of the project.
if(MSVC)
  add_compile_options(/W4 /permissive-)
  # The C runtime file calls are used on purpose, through the platform layer.
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS)
else()
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
endif()
