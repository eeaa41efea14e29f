# Writes the manual page OUTPUT from its template TEMPLATE, with the OPTIONS section made
# from what `tovel --help` (PROGRAM) prints and the EXIT STATUS section from the table of
# exit codes in the user's documents (EXIT_CODES), so that each is said in one place:
#   cmake -DPROGRAM=tovel -DTEMPLATE=tovel.1.in -DOUTPUT=tovel.1 -DPROJECT_VERSION=1.0
#         -DEXIT_CODES=docs/signals-and-exit-codes.md -DTOVEL_INSTALLED_DATA_DIR=/usr/share/tovel
#         -DTOVEL_PICTURE_FILE_NAMES=a,b -DTOVEL_MUSIC_FILE_NAME=c -P make_manual.cmake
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

# The documents' "## Exit codes": every row "| code | meaning |" a tagged paragraph, the
# text below the table a paragraph; a link keeps its text, and the references to other
# sections or pages, "(see ...)", are left out.
file(READ ${EXIT_CODES} document)
string(FIND "${document}" "\n## Exit codes\n" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${EXIT_CODES} has no section \"## Exit codes\"")
endif()
string(SUBSTRING "${document}" ${start} -1 section)
string(SUBSTRING "${section}" 1 -1 section)
string(FIND "${section}" "\n## " end)
string(SUBSTRING "${section}" 0 ${end} section)
string(REGEX REPLACE "\\[([^]]*)\\]\\([^)]*\\)" "\\1" section "${section}")
string(REGEX REPLACE " \\(see [^)]*\\)" "" section "${section}")
string(REGEX REPLACE "`([^`]*)`" "\\\\(dq\\1\\\\(dq" section "${section}")
string(REPLACE ";" "<semicolon>" section "${section}")
string(REPLACE "\n" ";" lines "${section}")
set(TOVEL_EXIT_STATUS "")
set(prose "")
foreach(line IN LISTS lines)
  if(line MATCHES "^\\| ([0-9][0-9, ]*) \\| (.*) \\|$")
    string(APPEND TOVEL_EXIT_STATUS ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  elseif(NOT line MATCHES "^(\\||#|$)")
    string(APPEND prose "${line}\n")
  endif()
endforeach()
if(TOVEL_EXIT_STATUS STREQUAL "")
  message(FATAL_ERROR "no exit codes found in ${EXIT_CODES}")
endif()
string(APPEND TOVEL_EXIT_STATUS ".PP\n${prose}")
string(REPLACE "<semicolon>" ";" TOVEL_EXIT_STATUS "${TOVEL_EXIT_STATUS}")
string(STRIP "${TOVEL_EXIT_STATUS}" TOVEL_EXIT_STATUS)
string(REPLACE "," ", " TOVEL_PICTURE_FILES "${TOVEL_PICTURE_FILE_NAMES}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
