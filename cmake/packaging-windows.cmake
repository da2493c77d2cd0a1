# What the Windows installer and the portable zip hold, made by CPack in the
# Windows build: `cpack -G NSIS` gives tela-<version>-win64.exe, `cpack -G ZIP`
# tela-<version>-win64.zip.

install(TARGETS tela RUNTIME DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME tela)
set(CPACK_PACKAGE_VENDOR "The tela developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tela, an arcade game: steer the red car clear of the falling black cars")
set(CPACK_PACKAGE_FILE_NAME tela-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tela)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tela)
# A Start menu entry "tela" for tela.exe.
set(CPACK_PACKAGE_EXECUTABLES tela tela)

# A 64-bit installer, installing for every user of the machine under the
# 64-bit Program Files; NSIS makes a 32-bit one unless told otherwise.
set(CPACK_NSIS_DEFINES "  Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME tela)
set(CPACK_NSIS_DISPLAY_NAME tela)
set(CPACK_NSIS_MUI_ICON ${PROJECT_SOURCE_DIR}/data/icons/tela.ico)
set(CPACK_NSIS_MUI_UNIICON ${PROJECT_SOURCE_DIR}/data/icons/tela.ico)
# The entry under installed programs shows the game's icon and version.
set(CPACK_NSIS_INSTALLED_ICON_NAME tela.exe)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
include(CPack)
