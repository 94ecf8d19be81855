# Copies the licence texts of the outside parts an installation carries into OUTPUT:
#   cmake -DOUTPUT=folder [-DHOST=windows] -P dist/licenses.cmake
# Each part's text is its Debian package's copyright file, which names its licences, and the
# full text of every licence those files only refer to. Linux installations carry Debian's own
# resource compiler, linker and code signer; the Windows one our build of binutils and our tools
# on the MinGW build of zlib.
if(NOT OUTPUT)
  message(FATAL_ERROR "licenses.cmake: give -DOUTPUT=folder")
endif()
set(parts
  "binutils|binutils-mingw-w64-x86-64"
  "mingw-w64-runtime|mingw-w64-common"
  "gcc-runtime|gcc-mingw-w64-base")
if(HOST STREQUAL "windows")
  list(APPEND parts "zlib|libz-mingw-w64-dev")
else()
  list(APPEND parts "zlib|zlib1g" "zlib-mingw-w64|libz-mingw-w64-dev" "osslsigncode|osslsigncode")
endif()
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})
foreach(part ${parts})
  string(REPLACE "|" ";" part ${part})
  list(GET part 0 name)
  list(GET part 1 package)
  set(source /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "licenses.cmake: ${source} is missing: install ${package} "
                        "(scripts/install-deps)")
  endif()
  file(COPY_FILE ${source} ${OUTPUT}/${name}.txt)
endforeach()
# The copyright files above refer to these texts in /usr/share/common-licenses, which only Debian
# systems have.
foreach(licence GPL-2 GPL-3 LGPL-2.1)
  file(COPY_FILE /usr/share/common-licenses/${licence} ${OUTPUT}/${licence}.txt)
endforeach()
