# What `cmake --install` puts where, and the Debian package CPack makes of it.

include(GNUInstallDirs)

install(TARGETS tela RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tela)
set(CPACK_PACKAGE_VENDOR "The tela developers")
set(CPACK_PACKAGE_CONTACT "The tela developers")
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
set(CPACK_STRIP_FILES ON)
include(CPack)
