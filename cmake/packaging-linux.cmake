# What `cmake --install` puts where, and the Debian package CPack makes of it.

include(GNUInstallDirs)

# Debian keeps games apart from other programs, in /usr/games, which is on
# every user's PATH there; the launcher names the game by its command alone.
set(TELA_INSTALL_BINDIR games CACHE STRING "Where the game's program is installed, under the prefix")
install(TARGETS tela RUNTIME DESTINATION ${TELA_INSTALL_BINDIR})

install(FILES data/tela.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size IN LISTS TELA_ICON_SIZES)
  install(FILES data/icons/${size}x${size}/tela.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES data/icons/tela.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Software centres show the screenshot from where it is published on the web:
# AppStream takes nothing but an http(s) address for it. Leave it empty and
# the metainfo lists no screenshot.
set(TELA_SCREENSHOT_URL "" CACHE STRING
    "Web address of the published docs/screenshot.png, for the AppStream metainfo")
set(TELA_RELEASE_DATE 2026-12-15)

function(tela_metainfo output screenshot_url)
  set(TELA_METAINFO_SCREENSHOTS "")
  if(screenshot_url)
    string(CONCAT TELA_METAINFO_SCREENSHOTS
      "\n  <screenshots>"
      "\n    <screenshot type=\"default\">"
      "\n      <caption>The red car at the bottom, black cars falling towards it</caption>"
      "\n      <image>${screenshot_url}</image>"
      "\n    </screenshot>"
      "\n  </screenshots>")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/data/tela.metainfo.xml.in ${output} @ONLY)
endfunction()

tela_metainfo(${PROJECT_BINARY_DIR}/tela.metainfo.xml "${TELA_SCREENSHOT_URL}")
install(FILES ${PROJECT_BINARY_DIR}/tela.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The package's documentation as Debian lays it out: the copyright file in
# its machine-readable form, the changelog, and the manual page (section 6,
# games), each compressed as Debian does, without a name or a date inside.
set(TELA_MAINTAINER "The tela developers <developers@tela.invalid>" CACHE STRING
    "The Debian package's maintainer, as a name and an e-mail address")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE TELA_LICENSE_TEXT)
string(REGEX REPLACE "^.*\n(Permission is hereby granted)" "\\1" TELA_LICENSE_TEXT "${TELA_LICENSE_TEXT}")
string(STRIP "${TELA_LICENSE_TEXT}" TELA_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" TELA_LICENSE_TEXT "${TELA_LICENSE_TEXT}")
string(REPLACE "\n" "\n " TELA_LICENSE_TEXT " ${TELA_LICENSE_TEXT}")
configure_file(data/debian/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

configure_file(data/tela.6.in ${PROJECT_BINARY_DIR}/tela.6 @ONLY)
find_program(TELA_GZIP gzip REQUIRED)
foreach(document IN ITEMS tela.6 changelog)
  if(document STREQUAL "changelog")
    set(source ${PROJECT_SOURCE_DIR}/data/debian/changelog)
  else()
    set(source ${PROJECT_BINARY_DIR}/${document})
  endif()
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${document}.gz
    COMMAND ${TELA_GZIP} -9nc ${source} > ${PROJECT_BINARY_DIR}/${document}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND TELA_COMPRESSED_DOCUMENTS ${PROJECT_BINARY_DIR}/${document}.gz)
endforeach()
add_custom_target(tela_documents ALL DEPENDS ${TELA_COMPRESSED_DOCUMENTS})
install(FILES ${PROJECT_BINARY_DIR}/tela.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tela)
set(CPACK_PACKAGE_VENDOR "The tela developers")
set(CPACK_PACKAGE_CONTACT "${TELA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game: steer the red car clear of the falling black cars")
set(CPACK_PACKAGE_DESCRIPTION
    "You drive the red car at the bottom of a board of 30 by 65 cells. Black cars
appear at random near the top and fall one row at a time, faster as the score
rises. When one lands on your car, the game is over.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are the packages of the shared libraries tela really links,
# and the face that stands in for the layout's fonts (they keep the labels
# clear of the board).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2 | fonts-liberation")
# On a Wayland desktop the game talks to the compositor itself, through Qt's
# Wayland platform; without it Qt falls back to X11 through Xwayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_STRIP_FILES ON)
include(CPack)
