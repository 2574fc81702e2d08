# A Debian package (`cpack -G DEB`) and a tarball (`cpack -G TGZ`) of what `cmake --install`
# installs: the four programs, their manual pages, and in share/doc/batch the copyright file
# (Debian's machine-readable format) and the changelog. The `package` preset configures the
# build they are made from; cross-built (cmake/cross.cmake), they are for CROSS_ARCH. The
# source package's files in debian/ give both their maintainer, description and copyright.
# On Windows a zip (`cpack -G ZIP`, batch-VERSION-win64.zip) holds the programs in bin/, their
# pages as HTML in doc/, and the license as LICENSE.txt.
if(WIN32)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  install(FILES debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install_gzipped(cmake/changelog ${CMAKE_INSTALL_DOCDIR})
endif()

# The name and version of the project, of its changelog's newest entry and of debian/'s must
# be the same: a release changes all three.
foreach(log IN ITEMS cmake/changelog debian/changelog)
  file(STRINGS ${log} top LIMIT_COUNT 1)
  if(NOT top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}(-[0-9]+)?\\) ")
    message(FATAL_ERROR "${log} begins with '${top}', not with ${PROJECT_NAME}'s version "
                        "${PROJECT_VERSION}, which CMakeLists.txt sets")
  endif()
endforeach()

# The maintainer, section and description of the packages are debian/control's: its long
# description's lines lose their first blank, and " ." stands for an empty line.
file(STRINGS debian/control control)
set(long "")
set(in_description OFF)
foreach(line IN LISTS control)
  if(line MATCHES "^Maintainer: (.*)")
    set(CPACK_PACKAGE_CONTACT "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Section: (.*)")
    set(CPACK_DEBIAN_PACKAGE_SECTION "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^Description: (.*)")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_MATCH_1}")
    set(in_description ON)
  elseif(in_description AND line MATCHES "^ (.*)")
    string(REGEX REPLACE "^\\.$" "" text "${CMAKE_MATCH_1}")
    list(APPEND long "${text}")
  else()
    set(in_description OFF)
  endif()
endforeach()
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION ${long})

option(DEBIAN_FLAGS "Build with the flags of Debian's dpkg-buildflags, all hardening on" OFF)

# The Debian architecture of the programs: the cross target's, or this machine's. Empty where
# dpkg is missing, and CPack then finds none either.
set(package_arch "${CROSS_ARCH}")
if(NOT package_arch)
  find_program(DPKG_PROGRAM dpkg)
  if(DPKG_PROGRAM)
    execute_process(COMMAND ${DPKG_PROGRAM} --print-architecture OUTPUT_VARIABLE package_arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endif()
endif()

# Prints dpkg-buildflags' value of flag (CPPFLAGS, CXXFLAGS, LDFLAGS) for package_arch into
# out, as a list. The environment holds nothing of the caller's but PATH, so that neither
# their DEB_*FLAGS_* nor DEB_BUILD_OPTIONS nor a buildflags.conf of their own reaches it;
# run in the source folder, its -ffile-prefix-map makes the file names in the programs
# relative to it, as the same build in another folder gives.
function(debian_flags flag out)
  execute_process(
    COMMAND env -i "PATH=$ENV{PATH}" DEB_HOST_ARCH=${package_arch}
            DEB_BUILD_MAINT_OPTIONS=hardening=+all ${DPKG_BUILDFLAGS} --get ${flag}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE value
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(value UNIX_COMMAND "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The packages' build takes Debian's flags alone: a CXXFLAGS or LDFLAGS of the user's, which
# CMake copies into CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS, and the build types' own
# flags would be mixed into them, so they are refused here (the preset sets them empty).
if(DEBIAN_FLAGS)
  string(STRIP "${CMAKE_CXX_FLAGS}${CMAKE_EXE_LINKER_FLAGS}" user_flags)
  if(NOT CMAKE_BUILD_TYPE STREQUAL None OR user_flags)
    message(FATAL_ERROR "DEBIAN_FLAGS builds with dpkg-buildflags' flags alone; configure with "
                        "-DCMAKE_BUILD_TYPE=None and empty CMAKE_CXX_FLAGS and "
                        "CMAKE_EXE_LINKER_FLAGS (set from CXXFLAGS and LDFLAGS), as "
                        "`cmake --preset package` does. They are: build type "
                        "'${CMAKE_BUILD_TYPE}', '${CMAKE_CXX_FLAGS}', '${CMAKE_EXE_LINKER_FLAGS}'.")
  endif()
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT DPKG_BUILDFLAGS OR NOT package_arch)
    message(FATAL_ERROR "DEBIAN_FLAGS needs dpkg and dpkg-buildflags (Debian: apt-get install "
                        "dpkg-dev)")
  endif()
  debian_flags(CPPFLAGS cppflags)
  debian_flags(CXXFLAGS cxxflags)
  debian_flags(LDFLAGS ldflags)
  target_compile_options(options INTERFACE ${cppflags} ${cxxflags})
  target_link_options(options INTERFACE ${ldflags})
  string(JOIN " " compiling ${cppflags} ${cxxflags})
  string(JOIN " " linking ${ldflags})
  message(STATUS "Debian's flags for ${package_arch}: ${compiling}; linking: ${linking}")
endif()

# Debian strips the compilers' version notes (.comment) with the symbols; nothing reads them.
# CPACK_BATCH_PROGRAMS lists the programs as built, for cmake/cpack-env.cmake.
set(CPACK_BATCH_PROGRAMS)
foreach(program IN ITEMS termcount bigfact wordclass primepairs)
  get_target_property(folder ${program} RUNTIME_OUTPUT_DIRECTORY)
  list(APPEND CPACK_BATCH_PROGRAMS ${folder}/${program}${CMAKE_EXECUTABLE_SUFFIX})
  if(CMAKE_OBJCOPY)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endif()
endforeach()

set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# dpkg-shlibdeps reads the libraries the programs link and writes the Depends field; batchcut,
# a Python script, adds python3.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS python3)
if(WIN32)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR ZIP)
elseif(package_arch)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${package_arch})
  # The tarballs of the architectures side by side: batch-0.1.0-Linux-arm64.tar.gz.
  set(CPACK_SYSTEM_NAME ${CMAKE_SYSTEM_NAME}-${package_arch})
endif()
# cpack reads this file before it makes a package: it sets the time stamp of the files and
# the architecture dpkg-shlibdeps looks up the libraries for.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-env.cmake)
set(CPACK_BATCH_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_BATCH_BINARY_DIR ${PROJECT_BINARY_DIR})
# The target's libraries as Debian's cross compiler has them; triple is cmake/cross.cmake's.
if(CROSS_ARCH)
  set(CPACK_BATCH_CROSS_LIBDIR /usr/${triple}/lib)
endif()
include(CPack)
