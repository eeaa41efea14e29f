# The names of the intro's data files, read from intro/data_files.h, the one place that
# names them: TOVEL_DATA_FILE_NAMES (all six, in the header's order), TOVEL_MUSIC_FILE_NAME
# (the tune's) and TOVEL_PICTURE_FILE_NAMES (the others).
if(NOT DEFINED TOVEL_SOURCE_ROOT)
  set(TOVEL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
endif()
set(data_files_header ${TOVEL_SOURCE_ROOT}/src/intro/data_files.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${data_files_header})
file(STRINGS ${data_files_header} declarations
  REGEX "^inline constexpr const char\\* k[A-Za-z]+ = \"[^\"]+\";")
set(TOVEL_DATA_FILE_NAMES "")
set(TOVEL_PICTURE_FILE_NAMES "")
set(TOVEL_MUSIC_FILE_NAME "")
foreach(declaration IN LISTS declarations)
  string(REGEX MATCH "(k[A-Za-z]+) = \"([^\"]+)\"" matched "${declaration}")
  list(APPEND TOVEL_DATA_FILE_NAMES ${CMAKE_MATCH_2})
  if(CMAKE_MATCH_1 STREQUAL "kMusicFile")
    set(TOVEL_MUSIC_FILE_NAME ${CMAKE_MATCH_2})
  else()
    list(APPEND TOVEL_PICTURE_FILE_NAMES ${CMAKE_MATCH_2})
  endif()
endforeach()
list(LENGTH TOVEL_DATA_FILE_NAMES data_file_count)
if(NOT data_file_count EQUAL 6 OR TOVEL_MUSIC_FILE_NAME STREQUAL "")
  message(FATAL_ERROR "${data_files_header}: expected six file names, one of them kMusicFile; "
    "found '${TOVEL_DATA_FILE_NAMES}'")
endif()
