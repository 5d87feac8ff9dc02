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
  # The entry names the program where it is installed, which only the install
  # step knows: `cmake --install --prefix` may choose another prefix than the
  # configured one, and a staged install (DESTDIR) puts it elsewhere for now.
  set(desktop_code [[
    set(bindir "@CMAKE_INSTALL_BINDIR@")
    if(NOT IS_ABSOLUTE "${bindir}")
      set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
    endif()
    cmake_path(SET TOVRELL_DESKTOP_EXEC NORMALIZE "${bindir}/Tovrell")
    # The full path where it needs no quoting; otherwise the program is found
    # through PATH.
    if(NOT TOVRELL_DESKTOP_EXEC MATCHES "^[A-Za-z0-9_./+,:@-]+$")
      set(TOVRELL_DESKTOP_EXEC Tovrell)
    endif()
    set(entry "@PROJECT_BINARY_DIR@/shell/data/installed/tovrell.desktop")
    configure_file("@PROJECT_SOURCE_DIR@/shell/data/tovrell.desktop.in" "${entry}" @ONLY)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/applications" TYPE FILE
         FILES "${entry}")
  ]])
  string(CONFIGURE "${desktop_code}" desktop_code @ONLY)
  install(CODE "${desktop_code}")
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
