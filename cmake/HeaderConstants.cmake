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
  string(REGEX REPLACE ".* = ([0-9']+);.*" "\\1" value "${lines}")
  string(REPLACE "'" "" value "${value}")
  set(${out} ${value} PARENT_SCOPE)
endfunction()
