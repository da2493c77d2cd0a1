# What the Windows installer and the portable zip hold, made by CPack in the
# Windows build: `cpack -G NSIS` gives tela-<version>-win64.exe, `cpack -G ZIP`
# tela-<version>-win64.zip.

install(TARGETS tela RUNTIME DESTINATION .)

# Beside the program, its licence and the notices of the runtime linked into
# it, whose licences ask that they go with every copy.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/NOTICES.txt
  COMMAND ${CMAKE_COMMAND} -DCOMPILER=${CMAKE_CXX_COMPILER}
          -DLIBRARIES=libstdc++.a,libgcc.a,libgcc_eh.a,libwinpthread.a,libmingw32.a,libmingwex.a,crt2.o
          -DOUTPUT=${PROJECT_BINARY_DIR}/NOTICES.txt -P ${PROJECT_SOURCE_DIR}/cmake/notices.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/notices.cmake VERBATIM)
add_custom_target(tela_notices ALL DEPENDS ${PROJECT_BINARY_DIR}/NOTICES.txt)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_BINARY_DIR}/NOTICES.txt DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME tela)
set(CPACK_PACKAGE_VENDOR "The tela developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tela, an arcade game: steer the red car clear of the falling black cars")
set(CPACK_PACKAGE_FILE_NAME tela-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tela)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tela)

# The installer is our own script (windows-installer/NSIS.template.in), which
# CPack fills in with the files to install: a 64-bit installer for every user
# of the machine, under the 64-bit Program Files, with one Start menu entry
# and its entry under installed programs; no licence to agree to (the MIT
# licence asks for none). Installing or uninstalling waits until tela is
# closed: the game holds a named mutex while it runs.
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows-installer)
set(CPACK_NSIS_PACKAGE_NAME tela)
set(CPACK_NSIS_DISPLAY_NAME tela)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/tela.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/icons/tela.ico)
include(CPack)
