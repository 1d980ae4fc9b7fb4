# Cross-builds for arm64 Debian with Debian's aarch64-linux-gnu compilers, against the arm64
# libraries of a multiarch system (libsdl2-dev:arm64 and its kind beside the amd64 ones).
# Programs built here run through qemu-user (the tests, test discovery and the build's own
# tools use it).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(cross_triple aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER ${cross_triple}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${cross_triple}-g++ REQUIRED)
set(CMAKE_LIBRARY_ARCHITECTURE ${cross_triple})

# Only the target's libraries, headers and packages: those in the multiarch folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_ROOT_PATH / /usr/${cross_triple})
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${cross_triple}/pkgconfig:/usr/share/pkgconfig)

# The arm64 programs' loader and libraries are the multiarch ones under /lib and /usr/lib.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(MARLEDIT_QEMU qemu-aarch64)
  if(MARLEDIT_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MARLEDIT_QEMU})
  endif()
endif()
