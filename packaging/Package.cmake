# `cmake --build BUILD --target package` makes two Debian packages from the install components
# (src/app/CMakeLists.txt, packaging/Documents.cmake):
#   velto_VERSION_ARCH.deb         velto (no Qt), the program folder /usr/share/velto-loader
#                                  (where the installed programs look for it), the udev rule,
#                                  man page, bash completion, README; reloads udev's rules
#   velto-loader_VERSION_ARCH.deb  the window, its desktop entry, icon and man page; depends on
#                                  velto of the same version
# Each depends on the Debian packages its programs link against.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velto")
set(CPACK_PACKAGE_CONTACT "Velto loader maintainers <loader@velto.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(VELTO_GUI)
    list(APPEND CPACK_COMPONENTS_ALL window)
endif()
# The packaging revision; the version's changelog entry is packaging/debian/changelog's.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(velto_deb_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE velto)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps names the libraries' packages (libftdi1-2, libcrypto++8, libqt6widgets6 for
# the window...) with the versions this build needs, for each package from its own files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME velto)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "loader for the Velto PIC production programmer (command line)
velto is the PC side of the Velto standalone PIC production programmer: it
identifies the programmer over its FT2232 USB bridge, lists, builds, writes
and deletes its program slots, saves, restores and erases its DataFlash and
updates its controller firmware. velto doctor checks the computer's set-up
for the programmer; a simulated programmer lets every command be tried
without hardware. This package holds the command-line tool, the device
database and the udev rule that gives the user access to the programmer.")
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "udev")
set(CPACK_DEBIAN_CLI_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)

set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME velto-loader)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
    "loader for the Velto PIC production programmer (window)
velto-loader is the desktop window of the Velto PIC production programmer's
loader: it reads the programmer, shows its program slots and builds, writes,
replaces and deletes them, and saves, restores and erases the whole
programmer. The command-line tool velto, which it depends on, brings the
device database and the udev rule.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "velto (= ${velto_deb_version})")
set(CPACK_DEBIAN_WINDOW_PACKAGE_SUGGESTS "qt6-wayland")

include(CPack)
