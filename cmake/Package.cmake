# The Debian package: `cpack -G DEB` in the build folder packs what
# `cmake --install` puts under /usr (docs/packaging.md).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brommelivantos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Settings for a family of USB gaming mice, keyboards, mouse pads and headsets")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Key assignment, macros, lighting, DPI and the headset's sound for one maker's mouse,\n"
  "keyboard, lit mouse pad and USB headset, with a command-line tool and udev rules that\n"
  "give the logged-in user access to the devices.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "BROMMELIVANTOS developers <brommelivantos@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the executables and the audio-chip library link
# (dpkg-shlibdeps), and what the program runs: xdg-open for downloaded
# application packages. The equaliser and voice effects need PipeWire's
# filter-chain (the pipewire program and its modules); the fonts are linked
# into the program's Font folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pipewire-bin, libpipewire-0.3-modules, fonts-noto-core, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
