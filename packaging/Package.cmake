# The Debian package: `cpack -G DEB` in the build folder (or scripts/package)
# makes tovrell_<version>_<arch>.deb of what `cmake --install` puts in place.
# Its dependencies are read off the programs (dpkg-shlibdeps); the desktop's
# caches are refreshed by the triggers of the packages that own them
# (shared-mime-info, desktop-file-utils, hicolor-icon-theme), so the package
# needs no scripts of its own and leaves nothing behind when removed.
if(NOT (UNIX AND NOT APPLE AND TARGET Tovrell))
  return()
endif()

set(TOVRELL_MAINTAINER "The Tovrell developers <developers@tovrell.org>")
execute_process(COMMAND date -u -R -d "${TOVRELL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TOVRELL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)

# A Debian package documents itself: manual pages for its programs, and in
# /usr/share/doc/<package> its copyright and changelog. All are compressed
# without a time stamp, so that the same sources make the same package.
configure_file(${TOVRELL_PACKAGING_DIR}/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
set(compressed)
foreach(file ${PROJECT_BINARY_DIR}/packaging/changelog ${TOVRELL_PACKAGING_DIR}/tovrell.1
             ${TOVRELL_PACKAGING_DIR}/tovrell-cli.1)
  cmake_path(GET file FILENAME name)
  set(gz ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${gz} COMMAND gzip -9 -n -c ${file} > ${gz} DEPENDS ${file})
  list(APPEND compressed ${gz})
endforeach()
add_custom_target(tovrell_compressed_docs ALL DEPENDS ${compressed})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${TOVRELL_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tovrell)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tovrell.1.gz ${PROJECT_BINARY_DIR}/packaging/tovrell-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovrell)
set(CPACK_PACKAGE_VENDOR "The Tovrell developers")
set(CPACK_PACKAGE_CONTACT "${TOVRELL_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "envelope designer: lay out and print envelopes")
set(CPACK_PACKAGE_DESCRIPTION
    "Tovrell shows the flat outline of an envelope at full scale, with ten text
blocks on its face, each with its own font, alignment and height, and one
picture stretched over the face, and prints the envelope on one page fitted
to the paper. Documents are saved in Tovrell's own format (.tvl); file
managers show a thumbnail of each document.

The package holds the program (tovrell) and its command-line tool
(tovrell-cli), which renders, prints and thumbnails documents without a
window.")
# The packaged files are put in place under DESTDIR, so the entries that name
# the programs name them where the package installs them.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TOVRELL_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Read at run time, so no library names them: librsvg, which draws SVG
# pictures, the plugins that read WebP, TIFF and other pictures (and recognise
# SVG), the faces that stand in for the fonts documents ask for, and the icon
# theme the icons go into.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "librsvg2-2, libqt6svg6, qt6-image-formats-plugins, fonts-liberation, hicolor-icon-theme")
# Qt's own translations let its file dialogs and buttons follow the desktop's
# language; without them they stay English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, qt6-translations-l10n")
include(CPack)
