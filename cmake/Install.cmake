# Installing and packaging: the standard Linux layout under a prefix, and a
# Debian package built from it by CPack.
#   bin/skydart
#   share/skydart/                      the assets (GameData.json, art/)
#   share/applications/io.skydart.game.desktop
#   share/icons/hicolor/scalable/apps/io.skydart.game.svg, and PNG sizes
#   share/metainfo/io.skydart.game.metainfo.xml
# The game finds its assets from its own executable (../share/skydart), so
# any prefix works.

include(GNUInstallDirs)

set(SKYDART_APP_ID io.skydart.game)
set(SKYDART_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/art/logo_mark.svg)
set(SKYDART_ICON_SIZES 32 48 64 128 256 512)

install(TARGETS skydart RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skydart
  PATTERN "README.md" EXCLUDE)
# The desktop entry starts the game by its full installed path: a desktop
# session's PATH often lacks a home prefix's bin (~/.local/bin). The path is
# the one the install is made to (cmake --install --prefix, or the package's
# /usr), so the entry is written when the install runs.
set(SKYDART_ENTRY_SOURCE ${CMAKE_SOURCE_DIR}/packaging/${SKYDART_APP_ID}.desktop)
set(SKYDART_ENTRY_BUILT ${CMAKE_BINARY_DIR}/packaging/entry/${SKYDART_APP_ID}.desktop)
install(CODE "set(SKYDART_ENTRY_SOURCE \"${SKYDART_ENTRY_SOURCE}\")
  set(SKYDART_ENTRY_BUILT \"${SKYDART_ENTRY_BUILT}\")
  set(SKYDART_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/skydart\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/DesktopEntry.cmake)
install(FILES ${SKYDART_ENTRY_BUILT} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${SKYDART_APP_ID}.metainfo.xml
  ${CMAKE_BINARY_DIR}/packaging/${SKYDART_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${SKYDART_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SKYDART_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${SKYDART_APP_ID}.svg)

# The fixed sizes are drawn from the same SVG at build time.
add_executable(skydart_render_icon ${CMAKE_SOURCE_DIR}/packaging/RenderIcon.cpp)
target_link_libraries(skydart_render_icon PRIVATE SDL2::SDL2 PkgConfig::SDL2_image)
set(icon_pngs)
foreach(size ${SKYDART_ICON_SIZES})
  set(png ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}/${SKYDART_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/icons/${size}x${size}
    COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy $<TARGET_FILE:skydart_render_icon> ${SKYDART_ICON_SVG} ${size} ${png}
    DEPENDS skydart_render_icon ${SKYDART_ICON_SVG} VERBATIM)
  list(APPEND icon_pngs ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(skydart_icons ALL DEPENDS ${icon_pngs})
# Building the game alone (--target skydart) makes everything it installs.
add_dependencies(skydart skydart_icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skydart)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sky Dart team")
set(CPACK_PACKAGE_CONTACT "The Sky Dart team <team@skydart.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "2D arcade game: steer a plane and lure homing rockets into each other")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text needs a font from a Debian font package; the game ships none.
# The sound's library is opened at run time, where the package's scan of
# linked libraries cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core | fonts-freefont-ttf, fontconfig, libsdl2-mixer-2.0-0")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
