# A Debian package (`cpack -G DEB`) and a tarball (`cpack -G TGZ`) of what `cmake --install`
# installs: the four programs and their manual pages. Run cpack in a Release build folder.
set(CPACK_PACKAGE_CONTACT "Seed dcc59c3d maintainers <maintainers@users.noreply.c-seed-dcc59c3d.example>")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "termcount counts the terms of 3n+1 walks within a limit, bigfact prints exact "
       "factorials up to 1776!, wordclass marks a counted list of words, and primepairs counts "
       "the ways to write numbers as sums of two primes. Each reads standard input and writes "
       "one answer per input to standard output.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps reads the libraries the programs link and writes the Depends field.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
