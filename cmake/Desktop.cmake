# How the program meets the desktop beyond what it registers itself at every
# start: its icon resource on Windows, and the files a system-wide install
# puts where Linux desktops look for them. The installed entry, type and icon
# carry the same names as the ones the program writes for its user, so the
# user's own (pointing at the executable actually started) take their place.
include(GNUInstallDirs)

if(TARGET Tovrell)
  if(WIN32)
    target_sources(Tovrell PRIVATE ${PROJECT_SOURCE_DIR}/app/Tovrell.rc)
  endif()
  install(TARGETS Tovrell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(UNIX AND NOT APPLE)
  # The full path where it needs no quoting; otherwise the program is found
  # through PATH.
  set(TOVRELL_DESKTOP_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/Tovrell)
  if(NOT TOVRELL_DESKTOP_EXEC MATCHES "^[A-Za-z0-9_./+,:@-]+$")
    set(TOVRELL_DESKTOP_EXEC Tovrell)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/shell/data/tovrell.desktop.in
                 ${PROJECT_BINARY_DIR}/shell/data/tovrell.desktop @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/shell/data/tovrell.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/shell/data/tovrell.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES ${PROJECT_SOURCE_DIR}/shell/icons/tovrell.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # Installed straight into place (no DESTDIR staging for a package, whose
  # own triggers do this), the desktop's caches are refreshed at once.
  set(refresh_code [[
    if("$ENV{DESTDIR}" STREQUAL "")
      set(share "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@")
      foreach(refresh "update-mime-database;${share}/mime"
                      "update-desktop-database;${share}/applications")
        list(GET refresh 0 tool)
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
