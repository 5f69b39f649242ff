# `cmake --build BUILD --target package` makes velto_VERSION_ARCH.deb: both programs in
# /usr/bin, the program folder in /usr/share/velto-loader (where the installed programs look
# for it), the desktop entry, the icon and the udev rule, with the Debian packages the programs
# link against as dependencies and udev's rules reloaded on install.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velto")
set(CPACK_PACKAGE_CONTACT "Velto loader maintainers <loader@velto.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Loader for the Velto PIC production programmer")
set(CPACK_PACKAGE_DESCRIPTION
    "The PC side of the Velto standalone PIC production programmer: velto-loader, a desktop
window, and velto, a command-line tool, identify the programmer over its FT2232 USB bridge,
list, build, write and delete its program slots, save, restore and erase its DataFlash and
update its controller firmware. velto doctor checks the computer's set-up for the programmer.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries' packages (libqt6widgets6, libftdi1-2, libcrypto++8...)
# with the versions this build needs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

include(CPack)
