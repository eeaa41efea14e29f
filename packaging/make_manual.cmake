# Writes the manual page OUTPUT from its template TEMPLATE, with the OPTIONS section made
# from what `tovel --help` (PROGRAM) prints, so that the two always say the same:
#   cmake -DPROGRAM=tovel -DTEMPLATE=tovel.1.in -DOUTPUT=tovel.1 -DPROJECT_VERSION=1.0
#         -DTOVEL_INSTALLED_DATA_DIR=/usr/share/tovel -DTOVEL_PICTURE_FILE_NAMES=a,b
#         -DTOVEL_MUSIC_FILE_NAME=c -P make_manual.cmake
# The data files' names (comma-separated) come from intro/data_files.h, by the build.
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE usage RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${failed}")
endif()

# Every help line "  --option ARG  what it does" becomes a tagged paragraph; the usage
# line and "(no options)" are the synopsis and description of the page.
string(REPLACE "\n" ";" lines "${usage}")
set(TOVEL_OPTIONS "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^  -")
    continue()
  endif()
  if(NOT line MATCHES "^  (-[^ ].*[^ ])  +([^ ].*)$")
    message(FATAL_ERROR "an option line of ${PROGRAM} --help without its text: '${line}'")
  endif()
  set(term "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  string(REGEX REPLACE " ([A-Z][A-Z:]*)" " \\\\fI\\1\\\\fR" term "${term}")
  string(REGEX REPLACE "(-[-a-z]+)" "\\\\fB\\1\\\\fR" term "${term}")
  string(REPLACE "-" "\\-" term "${term}")
  # A text that starts with a dot or a quote would be read as a request: \& keeps it text.
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  string(APPEND TOVEL_OPTIONS ".TP\n${term}\n${text}\n")
endforeach()
if(TOVEL_OPTIONS STREQUAL "")
  message(FATAL_ERROR "no options found in the output of ${PROGRAM} --help")
endif()
string(STRIP "${TOVEL_OPTIONS}" TOVEL_OPTIONS)
string(REPLACE "," ", " TOVEL_PICTURE_FILES "${TOVEL_PICTURE_FILE_NAMES}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
