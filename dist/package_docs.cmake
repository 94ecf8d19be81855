# The Debian package's compressed documents in WORK: the manual pages of MAN (man1/*.1.gz) and a
# changelog in Debian's format (changelog.gz). gzip -n leaves out names and times, so that the same
# input gives the same package.
find_program(GZIP gzip REQUIRED)
file(REMOVE_RECURSE ${WORK}/man1)
file(MAKE_DIRECTORY ${WORK}/man1)
file(GLOB pages ${MAN}/*.1)
foreach(page ${pages})
  get_filename_component(name ${page} NAME)
  file(COPY_FILE ${page} ${WORK}/man1/${name})
  execute_process(COMMAND ${GZIP} -9nf ${WORK}/man1/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
# The date honours SOURCE_DATE_EPOCH.
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${WORK}/changelog
  "ostrel (${VERSION}) unstable; urgency=medium\n\n"
  "  * Korvane Ostrel ${VERSION}.\n\n"
  " -- Korvane Ostrel developers <ostrel@korvane.invalid>  ${date}\n")
execute_process(COMMAND ${GZIP} -9nf ${WORK}/changelog COMMAND_ERROR_IS_FATAL ANY)
file(TOUCH ${WORK}/man-gz.stamp)
