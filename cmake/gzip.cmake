# install_gzipped(): installs a file gzip-compressed, as Debian wants manual pages and
# changelogs, by `cmake --install` and in the packages alike; install_html(): a manual page
# as HTML, for Windows.
find_program(GZIP_PROGRAM gzip REQUIRED)

# Compresses FILE (relative to the current source folder) at build time into FILE.gz in the
# current build folder, and installs that to DESTINATION.
function(install_gzipped file destination)
  get_filename_component(name ${file} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name})
  # gzip replaces the file it compresses, so it gets a copy; -n leaves out the name and the
  # time stamp, so that the same file always gives the same bytes.
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/${file} ${copy}
    COMMAND ${GZIP_PROGRAM} -9nf ${copy}
    DEPENDS ${file} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()

# Writes the manual page FILE (mdoc, relative to the current source folder) as HTML with
# mandoc at build time into NAME.html in the current build folder, and installs that to
# DESTINATION: the form a Windows user reads.
function(install_html file destination)
  find_program(MANDOC_PROGRAM mandoc REQUIRED)
  get_filename_component(name ${file} NAME_WE)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.html)
  add_custom_command(OUTPUT ${page}
    COMMAND ${MANDOC_PROGRAM} -T html ${CMAKE_CURRENT_SOURCE_DIR}/${file} > ${page}
    DEPENDS ${file})
  add_custom_target(html_${name} ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${destination})
endfunction()
