# Makes the manual pages from the built ostrelc's own help:
#   cmake -DHELP2MAN=... -DSTAGE=installation -DOUTPUT=folder -DVERSION=... -DPAGES=a,b -P man.cmake
# ostrelc(1) from "ostrelc --help", ostrelc-COMMAND(1) from "ostrelc COMMAND --help". help2man
# runs its program through the shell: it is given the fixed name ./ostrelc and runs in the
# installation folder, so that no path of the build reaches the shell.
if(NOT HELP2MAN)
  message(FATAL_ERROR "man.cmake: help2man is missing: install it (scripts/install-deps)")
endif()
string(REPLACE "," ";" PAGES "${PAGES}")
file(MAKE_DIRECTORY ${OUTPUT})
foreach(page ${PAGES})
  set(arguments)
  if(page STREQUAL "ostrelc")
    set(title "turn an executable JAR into a native Windows launcher EXE")
  else()
    string(REGEX REPLACE "^ostrelc-" "" command ${page})
    set(arguments "--help-option=${command} --help")
    if(command STREQUAL "build")
      set(title "build the Windows launchers of a project file or a JAR")
    elseif(command STREQUAL "init")
      set(title "write a project file for a JAR")
    elseif(command STREQUAL "inspect")
      set(title "show what a JAR's manifest gives a launcher")
    endif()
  endif()
  set(temporary ${OUTPUT}/.${page}.1.part)
  execute_process(
    COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION}
            --source=Korvane\ Ostrel --manual=User\ Commands --name=${title} ${arguments}
            --output=${temporary} ./ostrelc
    WORKING_DIRECTORY ${STAGE}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${temporary})
    message(FATAL_ERROR "man.cmake: help2man failed for ${page}")
  endif()
  file(READ ${temporary} text)
  file(REMOVE ${temporary})
  # A command's page bears the command's name: its title, its NAME line and its synopsis.
  if(NOT page STREQUAL "ostrelc")
    string(TOUPPER ${page} upper)
    string(REPLACE ".TH OSTRELC " ".TH ${upper} " text "${text}")
    string(REGEX REPLACE "\n\\.SH NAME\nostrelc \\\\- " "\n.SH NAME\n${page} \\\\- " text "${text}")
  endif()
  file(WRITE ${OUTPUT}/.${page}.1.part "${text}")
  file(RENAME ${OUTPUT}/.${page}.1.part ${OUTPUT}/${page}.1)
endforeach()
