# Programs of frakt-tui in the browser: included by cmake/web.cmake, after
# the library for the browser (the target frakt-tui) is defined.
#
#   frakt_tui_add_web_program(<target> SOURCES <file>... [NAME <name>]
#                             [VERSION <version>] [OUTPUT_DIRECTORY <dir>])
#
# compiles the sources with the library into <dir>/<target>.js and
# <target>.wasm and writes the program's page beside them: <dir>/index.html
# titled <name> (the target's name unless given; <version> beside it), with
# the program's screen, the keys and mouse, the keyboard's focus, full
# screen, the loading line and drive C: in the browser's storage as on
# frakt's page, and the licences (LICENSE.txt, GPL-2.txt for the embedded
# font). <dir> is <target> in the current binary folder unless given. Any
# static web server serves <dir>. The program's main calls host_main as
# natively; in the browser the command line is empty and FRAKT_LANG unset.
#
# frakt_tui_web_link(<target>) gives a program the link options and
# JavaScript half the library needs in the browser; the function above calls
# it, and so does frakt's own page.

set(FRAKT_TUI_WEB_PAGE ${CMAKE_CURRENT_LIST_DIR}/../src/frontend/web CACHE INTERNAL
    "The web page's sources of frakt-tui")
set(FRAKT_TUI_WEB_LICENCES ${CMAKE_CURRENT_LIST_DIR}/../LICENSE /usr/share/common-licenses/GPL-2 CACHE INTERNAL
    "The licences a page of frakt-tui carries: the library's, and its font's")
find_program(FRAKT_NODE NAMES node nodejs REQUIRED)

function(frakt_tui_web_link target)
  # Whole: the page calls the library's exports (frakt_web_*) that no C++
  # code refers to, which a plain link would leave in the archive.
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive frakt-tui -Wl,--no-whole-archive)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # pc_exit ends the program by an exception, which must cross the waits.
  target_compile_options(${target} PRIVATE -fexceptions)
  set(js ${FRAKT_TUI_WEB_PAGE}/web_library.js)
  target_link_options(${target} PRIVATE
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
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','ENV','HEAPU8','HEAP32','addRunDependency','removeRunDependency','UTF8ToString']"
    --js-library ${js})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${js})
endfunction()

function(frakt_tui_add_web_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;VERSION;OUTPUT_DIRECTORY" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "frakt_tui_add_web_program(${target}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "frakt_tui_add_web_program(${target}): no SOURCES")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME ${target})
  endif()
  if(NOT arg_OUTPUT_DIRECTORY)
    set(arg_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${target})
  endif()
  set(out ${arg_OUTPUT_DIRECTORY})

  add_executable(${target} ${arg_SOURCES})
  frakt_tui_web_link(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${out})

  foreach(licence IN LISTS FRAKT_TUI_WEB_LICENCES)
    get_filename_component(licence_name ${licence} NAME)
    configure_file(${licence} ${out}/${licence_name}.txt COPYONLY)
  endforeach()
  set(page ${FRAKT_TUI_WEB_PAGE})
  set(sources program.html page.css stage.html page.js drive.js touch.js site.js)
  list(TRANSFORM sources PREPEND ${page}/)
  add_custom_command(OUTPUT ${out}/index.html ${out}/page.js ${out}/drive.js ${out}/touch.js
    COMMAND ${FRAKT_NODE} ${page}/site.js program ${page} ${out} "${arg_NAME}" ${target} ${arg_VERSION}
    DEPENDS ${target} ${sources}
    COMMENT "Writing the page of ${arg_NAME}"
    VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS ${out}/index.html)
endfunction()
