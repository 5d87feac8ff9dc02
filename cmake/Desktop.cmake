# How the program meets the desktop beyond what it registers itself at every
# start: its icon resource on Windows, and the files an install puts where
# Linux desktops and software centres look for them (all kept in packaging/).
# The installed entry, type and icons carry the same names as the ones the
# program writes for its user, so the user's own (pointing at the executable
# actually started) take their place.
include(GNUInstallDirs)

set(TOVRELL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TOVRELL_METAINFO_ID org.tovrell.tovrell)

if(TARGET Tovrell)
  if(WIN32)
    target_sources(Tovrell PRIVATE ${PROJECT_SOURCE_DIR}/app/Tovrell.rc)
  endif()
  install(TARGETS Tovrell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET tovrell-cli)
  install(TARGETS tovrell-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(UNIX AND NOT APPLE)
  # The entries name the programs where they are installed, which only the
  # install step knows: `cmake --install --prefix` may choose another prefix
  # than the configured one, and a staged install (DESTDIR, a package) puts
  # them elsewhere for now.
  set(entries_code [[
    set(bindir "@CMAKE_INSTALL_BINDIR@")
    if(NOT IS_ABSOLUTE "${bindir}")
      set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
    endif()
    # The full path where it needs no quoting; otherwise the program is found
    # through PATH.
    foreach(program "tovrell;TOVRELL_DESKTOP_EXEC" "tovrell-cli;TOVRELL_CLI_EXEC")
      list(GET program 0 name)
      list(GET program 1 variable)
      cmake_path(SET ${variable} NORMALIZE "${bindir}/${name}")
      if(NOT ${variable} MATCHES "^[A-Za-z0-9_./+,:@-]+$")
        set(${variable} ${name})
      endif()
    endforeach()
    foreach(entry "applications;tovrell.desktop" "thumbnailers;tovrell.thumbnailer")
      list(GET entry 0 folder)
      list(GET entry 1 name)
      set(file "@PROJECT_BINARY_DIR@/packaging/installed/${name}")
      configure_file("@TOVRELL_PACKAGING_DIR@/${name}.in" "${file}" @ONLY)
      file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/${folder}" TYPE FILE
           FILES "${file}")
    endforeach()
  ]])
  string(CONFIGURE "${entries_code}" entries_code @ONLY)
  install(CODE "${entries_code}")
  install(FILES ${TOVRELL_PACKAGING_DIR}/tovrell.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

  set(TOVRELL_HOMEPAGE "https://tovrell.org" CACHE STRING "The project's web site, named in the software-centre metadata")
  configure_file(${TOVRELL_PACKAGING_DIR}/${TOVRELL_METAINFO_ID}.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/packaging/${TOVRELL_METAINFO_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/${TOVRELL_METAINFO_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # The icons: scalable, and drawn at the hicolor sizes for the desktops that
  # want a bitmap. The PNGs are made from the SVGs when building.
  set(icon_contexts apps mimetypes)
  set(icon_names tovrell application-x-tovrell-document)
  set(icon_pngs)
  foreach(context name IN ZIP_LISTS icon_contexts icon_names)
    set(svg ${TOVRELL_PACKAGING_DIR}/icons/${name}.svg)
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${context})
    if(TARGET Qt6::Svg)
      foreach(size 16 22 24 32 48 64 128 256)
        set(png ${PROJECT_BINARY_DIR}/packaging/icons/${size}x${size}/${context}/${name}.png)
        add_custom_command(OUTPUT ${png}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging/icons/${size}x${size}/${context}
                           COMMAND tovrell-render-icon ${svg} ${png} ${size}
                           DEPENDS tovrell-render-icon ${svg} VERBATIM)
        list(APPEND icon_pngs ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/${context})
      endforeach()
    endif()
  endforeach()
  if(TARGET Qt6::Svg)
    add_executable(tovrell-render-icon ${TOVRELL_PACKAGING_DIR}/RenderIcon.cpp)
    target_link_libraries(tovrell-render-icon PRIVATE Qt6::Gui Qt6::Svg)
    add_custom_target(tovrell_icons ALL DEPENDS ${icon_pngs})
  endif()

  # Installed straight into place (no DESTDIR staging for a package, whose
  # own triggers do this), the desktop's caches are refreshed at once.
  set(refresh_code [[
    if("$ENV{DESTDIR}" STREQUAL "")
      set(share "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@")
      foreach(refresh "update-mime-database;${share}/mime"
                      "update-desktop-database;${share}/applications"
                      "gtk-update-icon-cache;-q;-t;-f;${share}/icons/hicolor")
        list(GET refresh 0 tool)
        unset(tool_path)
        find_program(tool_path ${tool} NO_CACHE)
        if(tool_path)
          message(STATUS "Refreshing: ${refresh}")
          execute_process(COMMAND ${refresh})
        endif()
      endforeach()
    endif()
  ]])
  string(CONFIGURE "${refresh_code}" refresh_code @ONLY)
  install(CODE "${refresh_code}")
endif()
