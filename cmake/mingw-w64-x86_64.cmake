# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix threads variant, which
# std::thread needs). The programs are linked statically, so they run without the compiler's
# DLLs beside them; under wine too, which runs the tests (see scripts/test-windows).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORVALITH_MINGW x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${ZORVALITH_MINGW}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${ZORVALITH_MINGW}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${ZORVALITH_MINGW}-windres REQUIRED)

# Libraries and headers come from the target's tree only, programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${ZORVALITH_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the Windows test programs through wine.
find_program(ZORVALITH_WINE NAMES wine wine64)
if(ZORVALITH_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORVALITH_WINE})
endif()

# Under wine the build machine's file system is drive Z:; the paths that the tests have
# compiled in (the sources, the command line program) get that drive in front.
set(ZORVALITH_HOST_DRIVE "Z:")
