# Toolchain for x86-64 Windows, read by cmake/cross.cmake for CROSS_ARCH=windows: Debian's
# mingw-w64 GCC (the posix thread model, which GoogleTest needs), or Clang with
# -DCROSS_COMPILER=clang++-16 and mingw-w64's headers and libraries. The programs and tests are
# linked statically, so that each .exe runs alone, and run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(triple x86_64-w64-mingw32)
# A PE header holds the time of the link unless told not to; packages must not.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
if(NOT CROSS_COMPILER STREQUAL gcc)
  set(CMAKE_C_COMPILER ${triple}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${CROSS_COMPILER})
  set(CMAKE_CXX_COMPILER_TARGET ${triple})
  # Clang takes the C++ library and the run-time of mingw-w64's GCC, whose folder, named by
  # its version and thread model, it does not find itself; -pthread links the threads that
  # the posix model's libraries call.
  file(GLOB gcc_dirs /usr/lib/gcc/${triple}/*-posix)
  list(GET gcc_dirs 0 gcc_dir)
  set(CMAKE_CXX_FLAGS_INIT "-isystem ${gcc_dir}/include/c++ -isystem ${gcc_dir}/include/c++/${triple}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread -L${gcc_dir}")
else()
  set(CMAKE_C_COMPILER ${triple}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
endif()
set(CMAKE_RC_COMPILER ${triple}-windres)

# Debian 12 puts the 64-bit loader outside the PATH. Without WINEDEBUG=-all wine writes hints
# to standard error, and without its own WINEPREFIX it would make ~/.wine; the prefix lives
# in the build folder, and the .NET and HTML engines that a new one asks for are left out.
find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine WINEDEBUG=-all
                                  WINEDLLOVERRIDES=mscoree,mshtml= ${WINE64})
