# The system libraries (the intro and the libraries it is built from) compile against one
# include root of their own: their folders and, of the machine, pc.h alone. A scene that
# includes a machine header does not compile. The root is a folder of links in the build
# tree, so every header still has one home in src/.

# The project's root, where src/ is: the top folder's, or the one the page's build
# (src/hosts/web) names.
if(NOT DEFINED TOVEL_SOURCE_ROOT)
  set(TOVEL_SOURCE_ROOT ${CMAKE_SOURCE_DIR})
endif()
set(TOVEL_SYSTEM_INCLUDE ${CMAKE_BINARY_DIR}/system_include)
file(MAKE_DIRECTORY ${TOVEL_SYSTEM_INCLUDE}/machine)

# Makes src/<header> visible to the system libraries as <header>.
function(tovel_expose_to_system header)
  file(CREATE_LINK ${TOVEL_SOURCE_ROOT}/src/${header} ${TOVEL_SYSTEM_INCLUDE}/${header} SYMBOLIC)
endfunction()

# The emulated PC from every file of src/machine, for the native build and the page's alike:
# `machine`, which shows the system libraries pc.h alone, and `machine_internals`, the
# machine itself, for the hosts, the outputs, the app and the tests.
function(tovel_machine_library)
  file(GLOB sources CONFIGURE_DEPENDS ${TOVEL_SOURCE_ROOT}/src/machine/*.cpp)
  add_library(machine STATIC ${sources})
  target_include_directories(machine PRIVATE ${TOVEL_SOURCE_ROOT}/src)
  tovel_expose_to_system(machine/pc.h)
  target_include_directories(machine INTERFACE ${TOVEL_SYSTEM_INCLUDE})
  add_library(machine_internals INTERFACE)
  target_include_directories(machine_internals INTERFACE ${TOVEL_SOURCE_ROOT}/src)
  target_link_libraries(machine_internals INTERFACE machine)
endfunction()

# The text mode's font, as make_data draws it into font_file, embedded in the machine,
# which draws every text screen with it.
function(tovel_embed_text_font font_file)
  set(source ${CMAKE_BINARY_DIR}/text_font_glyphs.cpp)
  add_custom_command(
    OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${font_file} -DOUTPUT=${source}
      -DNAMESPACE=pc -DNAME=kTextFont -P ${TOVEL_SOURCE_ROOT}/tools/embed_bytes.cmake
    DEPENDS ${font_file} ${TOVEL_SOURCE_ROOT}/tools/embed_bytes.cmake
    COMMENT "Embedding the text font"
    VERBATIM)
  add_library(text_font STATIC ${source})
  target_link_libraries(machine PUBLIC text_font)
endfunction()

# A system library from the *.cpp of the current folder, src/<name>; it links the machine
# and the other system libraries given.
function(tovel_system_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${sources})
  tovel_expose_to_system(${name})
  target_include_directories(${name} PUBLIC ${TOVEL_SYSTEM_INCLUDE})
  target_link_libraries(${name} PUBLIC machine ${ARGN})
endfunction()
