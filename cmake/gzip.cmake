# install_gzipped(): installs a file gzip-compressed, as Debian wants manual pages and
# changelogs, by `cmake --install` and in the packages alike.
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
