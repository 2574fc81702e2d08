# Read by cpack before it makes a package. Sets the time stamp of the packaged files, where
# the caller has not, and the architecture whose libraries dpkg-shlibdeps reads.

# The packaged files carry SOURCE_DATE_EPOCH as their time, so that the same commit gives
# the same bytes: the caller's, else the time of the last commit of the source folder, else,
# outside a git checkout of it, the time of the changelog's newest entry.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  execute_process(COMMAND git -C ${CPACK_BATCH_SOURCE_DIR} rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE failed)
  # A source folder unpacked inside another checkout must not take that one's commit.
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${CPACK_BATCH_SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND git -C ${source} log -1 --format=%ct OUTPUT_VARIABLE epoch
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    execute_process(COMMAND dpkg-parsechangelog -l ${CPACK_BATCH_SOURCE_DIR}/cmake/changelog
                            -S Timestamp
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(epoch MATCHES "^[0-9]+$")
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  else()
    message(WARNING "No commit time or changelog date found; the package carries today's time")
  endif()
endif()

# dpkg-shlibdeps looks up the libraries of the architecture in DEB_HOST_ARCH, this machine's
# when unset; a cross build's package needs the target's: Debian's packages of them for the
# target (libc6:arm64 and so on, installed beside this machine's own). Where these are not
# installed, as for a target Debian's archive here lacks, it reads the cross compiler's copies
# instead, which belong to packages of this machine (libc6-riscv64-cross) that name the
# target's packages they copy; Depends takes the names of the target's packages.
if(CPACK_GENERATOR STREQUAL DEB AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  set(ENV{DEB_HOST_ARCH} ${arch})
  execute_process(COMMAND dpkg-query -W -f=\${Status} libc6:${arch} OUTPUT_VARIABLE libc
                  ERROR_QUIET)
  if(CPACK_BATCH_CROSS_LIBDIR AND NOT libc STREQUAL "install ok installed")
    # dpkg-shlibdeps wants to run where debian/control is.
    set(scratch ${CPACK_BATCH_BINARY_DIR}/shlibdeps)
    file(REMOVE_RECURSE ${scratch})
    file(WRITE ${scratch}/debian/control "")
    execute_process(COMMAND dpkg-shlibdeps -O -l${CPACK_BATCH_CROSS_LIBDIR} ${CPACK_BATCH_PROGRAMS}
                    WORKING_DIRECTORY ${scratch} OUTPUT_VARIABLE depends ERROR_VARIABLE errors
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(failed OR NOT depends MATCHES "^shlibs:Depends=")
      message(FATAL_ERROR "dpkg-shlibdeps failed on the cross compiler's libraries:\n${errors}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" depends "${depends}")
    string(REPLACE "-${arch}-cross" "" depends "${depends}")
    string(REPLACE ":${arch}" "" depends "${depends}")
    message(STATUS "libc6:${arch} is not installed; Depends, from the libraries of the cross "
                   "compiler: ${depends}")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${depends}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  endif()
endif()
