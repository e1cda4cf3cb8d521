# frakt in the browser: the same program and PC compiled to WebAssembly with
# emscripten (the `web` preset). The page is build/web/index.html with
# frakt.js and frakt.wasm beside it; scripts/web builds and serves it.
#
# What the browser lacks is left out or replaced here: no pseudo-terminals
# (the command processor cannot start), no zlib (the font is embedded,
# uncompressed, at build time), no libpng (the page encodes PNGs itself), no
# openat2 (the DOS walks names beneath a drive's folder itself).

set(FRAKT_FONT_SOURCE "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "console-data's 8 x 16 font, embedded into the page at build time")
if(NOT EXISTS ${FRAKT_FONT_SOURCE})
  message(FATAL_ERROR "${FRAKT_FONT_SOURCE} is missing: apt-get install console-data")
endif()
find_program(FRAKT_GZIP gzip REQUIRED)
set(FRAKT_FONT_HEADER ${CMAKE_BINARY_DIR}/generated/frakt_font_psf.h)
add_custom_command(
  OUTPUT ${FRAKT_FONT_HEADER}
  COMMAND ${CMAKE_COMMAND} -DGZIP=${FRAKT_GZIP} -DFONT=${FRAKT_FONT_SOURCE} -DOUT=${FRAKT_FONT_HEADER}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${FRAKT_FONT_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Embedding the PC's font")

set(web_sources ${CMAKE_SOURCE_DIR}/src/main_web.cpp)
foreach(layer IN ITEMS app menu dialog window screen input support pc base)
  file(GLOB layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
  list(APPEND web_sources ${layer_sources})
endforeach()
# The shell in a pseudo-terminal needs fork, ptys and libvterm.
list(FILTER web_sources EXCLUDE REGEX "/src/pc/exec_(pty|vterm)\\.cpp$")
file(GLOB web_frontend CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/web/*.cpp)
list(APPEND web_sources ${web_frontend} ${CMAKE_SOURCE_DIR}/src/frontend/vga_frame.cpp ${FRAKT_FONT_HEADER})

add_executable(frakt ${web_sources})
set_target_properties(frakt PROPERTIES SUFFIX ".js")
target_include_directories(frakt PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(frakt PRIVATE FRAKT_FONT_EMBEDDED FRAKT_NO_PTY)
# pc_exit ends the program by an exception, which must cross the waits.
target_compile_options(frakt PRIVATE -fexceptions)
set(FRAKT_WEB_JS ${CMAKE_SOURCE_DIR}/src/frontend/web/web_library.js)
target_link_options(frakt PRIVATE
  -fexceptions
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['frakt_web_wait']"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sINITIAL_MEMORY=33554432
  -sSTACK_SIZE=1048576
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_frakt_web_post_key','_frakt_web_post_shift','_frakt_web_post_mouse','_frakt_web_frame','_frakt_web_frame_width','_frakt_web_frame_height','_frakt_web_freeze_blink','_frakt_web_cell_to_driver','_frakt_web_pixel_to_driver','_frakt_web_text_mode']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','HEAPU8','HEAPU32']"
  --js-library ${FRAKT_WEB_JS})
set_property(TARGET frakt APPEND PROPERTY LINK_DEPENDS ${FRAKT_WEB_JS})

# The page itself is the project's own, with the version filled in.
configure_file(${CMAKE_SOURCE_DIR}/src/frontend/web/index.html ${CMAKE_BINARY_DIR}/index.html @ONLY)
