# The wine that runs a Windows build's tests (CMAKE_CROSSCOMPILING_EMULATOR): its prefix,
# in the build folder, is made at configure time, since a new one takes seconds and tests
# started together would each make it; ctest starts its server once before the tests and
# stops it after them, so that each test's programs start at once.
set(wineprefix ${PROJECT_BINARY_DIR}/wine)
if(NOT EXISTS ${wineprefix}/system.reg)
  message(STATUS "Making the wine prefix ${wineprefix}")
  execute_process(COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init
                  OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
find_program(WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine REQUIRED)
# The server goes on in the background, its standard streams away from ctest's, which would
# otherwise wait for it. wineboot then brings up the session's own services, which the first
# programs of a new session would otherwise start while many tests start beside them: some
# test programs then never exit.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " wine)
set(quiet "</dev/null >/dev/null 2>&1")
set(start "WINEPREFIX=${wineprefix} ${WINESERVER} --persistent ${quiet} && ${wine} wineboot ${quiet}")
add_test(NAME wine.start COMMAND sh -c ${start})
add_test(NAME wine.stop COMMAND env WINEPREFIX=${wineprefix} ${WINESERVER} --kill)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)
list(APPEND test_properties FIXTURES_REQUIRED wine)
