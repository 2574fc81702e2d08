# Toolchain for a build with Debian's cross compiler for another processor, whose programs and
# tests run under qemu-user: cmake --toolchain cmake/cross.cmake -DCROSS_ARCH=arm64 ...
# CROSS_ARCH is a Debian architecture name; amd64 runs the host's own code through qemu too;
# windows builds for x86-64 Windows (cmake/windows.cmake). CROSS_COMPILER is gcc, Debian's
# TRIPLE-g++ (mingw-w64's for Windows), or a Clang such as clang++-16, which builds for the
# triple with the same cross packages' headers and libraries.
set(CROSS_ARCH "" CACHE STRING "Debian architecture to build for")
set(CROSS_COMPILER gcc CACHE STRING "gcc, or a Clang compiler to build for the target with")
# The checks that CMake compiles while it configures read this file again and need the names.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_ARCH CROSS_COMPILER)

# x86-64 Windows, with mingw-w64's GCC (or Clang, with CROSS_COMPILER=clang++-16) and the tests run
# under wine in a prefix of the build folder's own.
if(CROSS_ARCH STREQUAL windows)
  include(${CMAKE_CURRENT_LIST_DIR}/windows.cmake)
  return()
endif()

# The target's row of cross-targets.txt: Debian name, GNU triple, CMake's name for the
# processor, qemu's name for it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/cross-targets.txt cross_rows REGEX "^[^#]")
set(cross_names)
foreach(cross_row IN LISTS cross_rows)
  string(REGEX REPLACE "[ \t]+" ";" cross_fields "${cross_row}")
  list(GET cross_fields 0 cross_name)
  list(APPEND cross_names ${cross_name})
  if(cross_name STREQUAL CROSS_ARCH)
    list(GET cross_fields 1 triple)
    list(GET cross_fields 2 CMAKE_SYSTEM_PROCESSOR)
    list(GET cross_fields 3 qemu)
  endif()
endforeach()
if(NOT CROSS_ARCH IN_LIST cross_names)
  list(JOIN cross_names ", " cross_names)
  message(FATAL_ERROR "CROSS_ARCH is '${CROSS_ARCH}'; set it to one of ${cross_names}")
endif()

set(CMAKE_SYSTEM_NAME Linux)
if(CROSS_COMPILER STREQUAL gcc)
  set(CMAKE_C_COMPILER ${triple}-gcc)
  set(CMAKE_CXX_COMPILER ${triple}-g++)
else()
  # Clang finds the cross packages' GCC, headers and libraries by the triple.
  string(REPLACE clang++ clang c_compiler "${CROSS_COMPILER}")
  set(CMAKE_C_COMPILER ${c_compiler})
  set(CMAKE_CXX_COMPILER ${CROSS_COMPILER})
  set(CMAKE_C_COMPILER_TARGET ${triple})
  set(CMAKE_CXX_COMPILER_TARGET ${triple})
endif()
# Cached per emulator, so that a build folder configured anew for another target finds its own.
find_program(QEMU_${qemu} qemu-${qemu} REQUIRED)
set(qemu ${QEMU_${qemu}})
# qemu loads the target's own dynamic loader and libraries, which Debian's cross packages put
# under /usr/TRIPLE; the host's are the target's on amd64. The loader still reads the host's
# /etc/ld.so.cache, which lists the host's own libraries for the target where it has any
# (libc6-i386 for i386): loaded beside the cross loader they hang in fork. LD_LIBRARY_PATH,
# searched before the cache, keeps the target's libraries together.
if(CROSS_ARCH STREQUAL amd64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${triple}
                                    -E LD_LIBRARY_PATH=/usr/${triple}/lib)
endif()
