# Reads a number the C++ states once, `inline constexpr <type> NAME = <digits>;` in a header
# of src/, into a CMake variable: for the page's scripts, which are made from their
# templates with these values (src/hosts/web/CMakeLists.txt).
if(NOT DEFINED TOVEL_SOURCE_ROOT)
  set(TOVEL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
endif()

function(tovel_header_constant header name out)
  set(path ${TOVEL_SOURCE_ROOT}/src/${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(STRINGS ${path} lines REGEX "constexpr [A-Za-z0-9_:]+ ${name} = [0-9']+;")
  list(LENGTH lines count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${path}: expected one `constexpr ... ${name} = <number>;`")
  endif()
  string(REGEX REPLACE ".* = ([0-9']+).*" "\\1" value "${lines}")
  string(REPLACE "'" "" value "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# The PC keyboard's keys of machine/keyboard_layout.h whose rows are of the kinds given
# ("LayoutKey|KeypadKey"), as the entries of a script's table, "Code: 0xNN, ...".
function(tovel_key_table kinds out)
  set(path ${TOVEL_SOURCE_ROOT}/src/machine/keyboard_layout.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} layout)
  string(REGEX MATCHALL "(${kinds}){\"[A-Za-z0-9]+\", 0x[0-9A-F]+" rows "${layout}")
  if(NOT rows)
    message(FATAL_ERROR "${path}: no keys of the kinds ${kinds}")
  endif()
  set(table "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE ".*{\"([A-Za-z0-9]+)\", (0x[0-9A-F]+)" "\\1: \\2, " entry "${row}")
    string(APPEND table "${entry}")
  endforeach()
  set(${out} "${table}" PARENT_SCOPE)
endfunction()
