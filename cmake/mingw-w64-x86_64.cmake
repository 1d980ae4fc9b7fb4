# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (the POSIX thread model),
# linked statically so the programs run without DLLs beside them. Programs built here run
# through wine when it is installed (tests and test discovery use it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian's wine64 keeps its loader in wine's own library folder, off PATH.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(MARLEDIT_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
  if(MARLEDIT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${CMAKE_CURRENT_LIST_DIR}/wine_run.sh;${MARLEDIT_WINE};${CMAKE_BINARY_DIR}/wineprefix")
  endif()
endif()
