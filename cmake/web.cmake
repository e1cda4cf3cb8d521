# frakt in the browser: the same program and PC compiled to WebAssembly with
# emscripten (the `web` preset). The page is build/web/index.html with its
# scripts, frakt.js and frakt.wasm, the web app manifest with frakt's icons
# and the service worker; scripts/web builds and serves it. Other programs of
# the library get a page of their own with frakt_tui_add_web_program
# (cmake/FraktTuiWeb.cmake): the hello example's is
# build/web-build/examples/hello/. Added to another project (add_subdirectory
# of this source tree in an emscripten build), this file gives it the
# library and that function, without frakt's own page.
#
# What the browser lacks is left out or replaced here: no pseudo-terminals
# (the command processor cannot start), no zlib (the font is embedded,
# uncompressed, at build time), no libpng (the page encodes PNGs itself), no
# openat2 (the DOS walks names beneath a drive's folder itself).

set(FRAKT_TUI_SOURCE_DIR ${PROJECT_SOURCE_DIR})
add_compile_options(-Wall -Wextra)
add_compile_definitions(FRAKT_VERSION="${PROJECT_VERSION}")

set(FRAKT_FONT_SOURCE "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "console-data's 8 x 16 font, embedded into the page at build time")
if(NOT EXISTS ${FRAKT_FONT_SOURCE})
  message(FATAL_ERROR "${FRAKT_FONT_SOURCE} is missing: apt-get install console-data")
endif()
find_program(FRAKT_GZIP gzip REQUIRED)
set(FRAKT_FONT_HEADER ${PROJECT_BINARY_DIR}/generated/frakt_font_psf.h)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/generated)
add_custom_command(
  OUTPUT ${FRAKT_FONT_HEADER}
  COMMAND ${CMAKE_COMMAND} -DGZIP=${FRAKT_GZIP} -DFONT=${FRAKT_FONT_SOURCE} -DOUT=${FRAKT_FONT_HEADER}
          -P ${FRAKT_TUI_SOURCE_DIR}/cmake/embed_font.cmake
  DEPENDS ${FRAKT_FONT_SOURCE} ${FRAKT_TUI_SOURCE_DIR}/cmake/embed_font.cmake
  COMMENT "Embedding the PC's font")

# The library, as natively (CMakeLists.txt), with the browser's front end and
# host entry: frakt-tui for the browser.
set(web_sources "")
foreach(layer IN ITEMS menu dialog window screen input support pc base)
  file(GLOB_RECURSE layer_sources CONFIGURE_DEPENDS ${FRAKT_TUI_SOURCE_DIR}/src/${layer}/*.cpp)
  list(APPEND web_sources ${layer_sources})
endforeach()
# The shell in a pseudo-terminal needs fork, ptys, libvterm and /proc.
list(FILTER web_sources EXCLUDE REGEX "/src/pc/exec/exec_(pty|vterm|session)\\.cpp$")
file(GLOB web_frontend CONFIGURE_DEPENDS ${FRAKT_TUI_SOURCE_DIR}/src/frontend/web/*.cpp)
list(APPEND web_sources ${web_frontend} ${FRAKT_TUI_SOURCE_DIR}/src/frontend/vga_frame.cpp
  ${FRAKT_TUI_SOURCE_DIR}/src/frontend/key_positions.cpp
  ${FRAKT_TUI_SOURCE_DIR}/src/frontend/frontend_run.cpp ${FRAKT_TUI_SOURCE_DIR}/src/host/host_web.cpp
  ${FRAKT_FONT_HEADER})
add_library(frakt-tui STATIC ${web_sources})
add_library(FraktTui::tui ALIAS frakt-tui)
target_include_directories(frakt-tui PUBLIC ${FRAKT_TUI_SOURCE_DIR}/include
  PRIVATE ${FRAKT_TUI_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
target_compile_features(frakt-tui PUBLIC cxx_std_20)
target_compile_definitions(frakt-tui PRIVATE FRAKT_FONT_EMBEDDED FRAKT_NO_PTY)
target_compile_options(frakt-tui PRIVATE -fexceptions)

include(${CMAKE_CURRENT_LIST_DIR}/FraktTuiWeb.cmake)
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

# The hello example's page, as any program of the library gets one.
frakt_tui_add_web_program(hello SOURCES ${FRAKT_TUI_SOURCE_DIR}/examples/hello/hello.cpp NAME hello
  OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/examples/hello)

# frakt: the program on the library, as natively, with a page of its own.
set(FRAKT_WEB_OUT ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the page's files go")
# The icons are the picture frakt's native build draws, so a native frakt and
# frakt-png are needed (scripts/web builds them first).
set(FRAKT_WEB_NATIVE ${FRAKT_TUI_SOURCE_DIR}/build/run CACHE PATH
    "A native build of frakt and frakt-png, which draw the page's icons")
foreach(tool IN ITEMS frakt frakt-png)
  if(NOT EXISTS ${FRAKT_WEB_NATIVE}/${tool})
    message(FATAL_ERROR "${FRAKT_WEB_NATIVE}/${tool} is missing: build the run preset first (scripts/web does)")
  endif()
endforeach()
file(GLOB app_sources CONFIGURE_DEPENDS ${FRAKT_TUI_SOURCE_DIR}/src/app/*.cpp)
add_executable(frakt ${FRAKT_TUI_SOURCE_DIR}/src/main.cpp ${app_sources})
frakt_tui_web_link(frakt)
set_target_properties(frakt PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FRAKT_WEB_OUT})

# The page carries its licences: the project's, and the embedded font's.
configure_file(${FRAKT_TUI_SOURCE_DIR}/LICENSE ${FRAKT_WEB_OUT}/LICENSE.txt COPYONLY)
configure_file(/usr/share/common-licenses/GPL-2 ${FRAKT_WEB_OUT}/GPL-2.txt COPYONLY)

# The icons, then the page: its files named by their contents' hashes
# (src/frontend/web/site.js).
set(FRAKT_WEB_SRC ${FRAKT_TUI_SOURCE_DIR}/src/frontend/web)
set(FRAKT_WEB_SITE_JS ${FRAKT_WEB_SRC}/site.js)
set(FRAKT_WEB_ICON_SIDES 48 192 512)  # as site.js names them
set(web_icons "")
foreach(side IN LISTS FRAKT_WEB_ICON_SIDES)
  list(APPEND web_icons ${FRAKT_WEB_OUT}/frakt-${side}.png)
endforeach()
add_custom_command(OUTPUT ${web_icons}
  COMMAND ${FRAKT_NODE} ${FRAKT_WEB_SITE_JS} icons ${FRAKT_WEB_NATIVE}/frakt ${FRAKT_WEB_NATIVE}/frakt-png
          ${FRAKT_WEB_OUT} ${FRAKT_WEB_ICON_SIDES}
  DEPENDS ${FRAKT_WEB_NATIVE}/frakt ${FRAKT_WEB_NATIVE}/frakt-png ${FRAKT_WEB_SITE_JS}
  COMMENT "Drawing the page's icons")
set(web_page_sources index.html page.css stage.html sw.js page.js extras.js drive.js files.js touch.js)
list(TRANSFORM web_page_sources PREPEND ${FRAKT_WEB_SRC}/)
set(web_page_files index.html sw.js manifest.webmanifest page.js extras.js drive.js files.js touch.js)
list(TRANSFORM web_page_files PREPEND ${FRAKT_WEB_OUT}/)
add_custom_command(OUTPUT ${web_page_files}
  COMMAND ${FRAKT_NODE} ${FRAKT_WEB_SITE_JS} stamp ${FRAKT_WEB_SRC} ${FRAKT_WEB_OUT} ${PROJECT_VERSION}
  DEPENDS frakt ${web_page_sources} ${web_icons} ${FRAKT_WEB_SITE_JS}
          ${FRAKT_WEB_OUT}/LICENSE.txt ${FRAKT_WEB_OUT}/GPL-2.txt
  COMMENT "Writing the page")
add_custom_target(frakt_page ALL DEPENDS ${web_page_files})
