# frakt in the browser: the same program and PC compiled to WebAssembly with
# emscripten (the `web` preset). The page is build/web/index.html with
# frakt.js and frakt.wasm beside it; scripts/web builds and serves it.
#
# What the browser lacks is left out or replaced here: no pseudo-terminals
# (the command processor cannot start), no zlib (the font is embedded,
# uncompressed, at build time), no libpng (the page encodes PNGs itself), no
# openat2 (the DOS walks names beneath a drive's folder itself).

set(FRAKT_WEB_OUT ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page's files go")
add_compile_options(-Wall -Wextra)
add_compile_definitions(FRAKT_VERSION="${PROJECT_VERSION}")

set(FRAKT_FONT_SOURCE "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "console-data's 8 x 16 font, embedded into the page at build time")
if(NOT EXISTS ${FRAKT_FONT_SOURCE})
  message(FATAL_ERROR "${FRAKT_FONT_SOURCE} is missing: apt-get install console-data")
endif()
find_program(FRAKT_GZIP gzip REQUIRED)
set(FRAKT_FONT_HEADER ${CMAKE_BINARY_DIR}/generated/frakt_font_psf.h)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${FRAKT_FONT_HEADER}
  COMMAND ${CMAKE_COMMAND} -DGZIP=${FRAKT_GZIP} -DFONT=${FRAKT_FONT_SOURCE} -DOUT=${FRAKT_FONT_HEADER}
          -P ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${FRAKT_FONT_SOURCE} ${CMAKE_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Embedding the PC's font")

# The library, as natively (CMakeLists.txt), with the browser's front end and
# host entry: frakt-tui for the browser.
set(web_sources "")
foreach(layer IN ITEMS menu dialog window screen input support pc base)
  file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
  list(APPEND web_sources ${layer_sources})
endforeach()
# The shell in a pseudo-terminal needs fork, ptys, libvterm and /proc.
list(FILTER web_sources EXCLUDE REGEX "/src/pc/exec/exec_(pty|vterm|session)\\.cpp$")
file(GLOB web_frontend CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/frontend/web/*.cpp)
list(APPEND web_sources ${web_frontend} ${CMAKE_SOURCE_DIR}/src/frontend/vga_frame.cpp
  ${CMAKE_SOURCE_DIR}/src/frontend/key_positions.cpp
  ${CMAKE_SOURCE_DIR}/src/frontend/frontend_run.cpp ${CMAKE_SOURCE_DIR}/src/host/host_web.cpp
  ${FRAKT_FONT_HEADER})
add_library(frakt-tui STATIC ${web_sources})
target_include_directories(frakt-tui PUBLIC ${CMAKE_SOURCE_DIR}/include
  PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_compile_features(frakt-tui PUBLIC cxx_std_20)
target_compile_definitions(frakt-tui PRIVATE FRAKT_FONT_EMBEDDED FRAKT_NO_PTY)
target_compile_options(frakt-tui PRIVATE -fexceptions)

# frakt: the program on the library, as natively.
file(GLOB app_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
add_executable(frakt ${CMAKE_SOURCE_DIR}/src/main.cpp ${app_sources})
target_link_libraries(frakt PRIVATE frakt-tui)
set_target_properties(frakt PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${FRAKT_WEB_OUT})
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
  -sTOTAL_STACK=1048576
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  -sFORCE_FILESYSTEM
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','HEAPU8','HEAP32','addRunDependency','removeRunDependency','UTF8ToString']"
  --js-library ${FRAKT_WEB_JS})
set_property(TARGET frakt APPEND PROPERTY LINK_DEPENDS ${FRAKT_WEB_JS})

# The page itself is the project's own, with the version filled in.
configure_file(${CMAKE_SOURCE_DIR}/src/frontend/web/index.html ${FRAKT_WEB_OUT}/index.html @ONLY)
# The page carries its licences: the project's, and the embedded font's.
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${FRAKT_WEB_OUT}/LICENSE.txt COPYONLY)
configure_file(/usr/share/common-licenses/GPL-2 ${FRAKT_WEB_OUT}/GPL-2.txt COPYONLY)
