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
# when unset; a cross build's packages need the target's.
if(CPACK_GENERATOR STREQUAL DEB AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
endif()
