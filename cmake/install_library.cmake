# Installing the library frakt-tui (component dev): the public headers, the
# archive, a CMake package and a pkg-config module, all relocatable (the
# package's files name the prefix relative to where they lie), and the PC's
# font, which every program of the library reads at run time.
#
#   find_package(FraktTui CONFIG REQUIRED)          # -> FraktTui::tui
#   pkg-config --cflags --static --libs frakt-tui
include(CMakePackageConfigHelpers)

set(FRAKT_TUI_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/FraktTui)
install(TARGETS frakt-tui EXPORT FraktTuiTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${FRAKT_TUI_COMPONENT})
# include/ of the source tree holds the public headers and nothing else.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/frakt DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT ${FRAKT_TUI_COMPONENT} FILES_MATCHING PATTERN "*.h")
install(EXPORT FraktTuiTargets NAMESPACE FraktTui:: DESTINATION ${FRAKT_TUI_CMAKE_DIR}
  FILE FraktTuiTargets.cmake COMPONENT ${FRAKT_TUI_COMPONENT})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/FraktTuiConfig.cmake.in
  ${CMAKE_BINARY_DIR}/FraktTuiConfig.cmake INSTALL_DESTINATION ${FRAKT_TUI_CMAKE_DIR})
# Until 2.0 every 1.x release takes programs written against an older 1.x.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/FraktTuiConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/FraktTuiConfig.cmake ${CMAKE_BINARY_DIR}/FraktTuiConfigVersion.cmake
  DESTINATION ${FRAKT_TUI_CMAKE_DIR} COMPONENT ${FRAKT_TUI_COMPONENT})

# pkg-config: the prefix from the module's own place (${pcfiledir}). The
# prefix may still be given at install time, so the relative path is worked
# out against the configured one: the layout below it is the same.
file(RELATIVE_PATH FRAKT_TUI_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" FRAKT_TUI_PC_PREFIX "${FRAKT_TUI_PC_PREFIX}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/frakt-tui.pc.in ${CMAKE_BINARY_DIR}/frakt-tui.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/frakt-tui.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT ${FRAKT_TUI_COMPONENT})

install(FILES ${FRAKT_FONT_BUILD} DESTINATION ${CMAKE_INSTALL_DATADIR}/frakt COMPONENT ${FRAKT_TUI_COMPONENT})
