# A Debian package (`cpack -G DEB`) and a tarball (`cpack -G TGZ`) of what `cmake --install`
# installs: the four programs, their manual pages, and in share/doc/batch the copyright file
# (Debian's machine-readable format) and the changelog. Run cpack in a Release build folder.
install(FILES cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install_gzipped(cmake/changelog ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_CONTACT "Seed dcc59c3d maintainers <maintainers@users.noreply.c-seed-dcc59c3d.example>")
# Debian wants a synopsis under 80 characters and description lines within 80 columns.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console filters: 3n+1 terms, factorials, word marks, prime pairs")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "termcount counts the terms of 3n+1 walks within a limit, bigfact prints exact\n"
       "factorials up to 1776!, wordclass marks a counted list of words, and\n"
       "primepairs counts the ways to write numbers as sums of two primes. Each reads\n"
       "standard input and writes one answer per input to standard output.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps reads the libraries the programs link and writes the Depends field.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
