# Writes the uncompressed console font as a C++ array (cmake -P, with GZIP,
# FONT and OUT set), so that the browser needs neither the file nor zlib.
execute_process(COMMAND ${GZIP} -dc ${FONT} OUTPUT_FILE ${OUT}.psf RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot uncompress ${FONT}")
endif()
file(READ ${OUT}.psf hex HEX)
file(REMOVE ${OUT}.psf)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated from ${FONT}; do not edit.\n#pragma once\n#include <cstddef>\n"
  "inline constexpr unsigned char frakt_font_psf[] = {\n${bytes}\n};\n"
  "inline constexpr std::size_t frakt_font_psf_size = ${size};\n")
