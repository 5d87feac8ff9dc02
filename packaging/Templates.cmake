# The templates "New from template" offers: ordinary documents, made when
# building from packaging/templates/NAME.json (the changes `tovrell-cli
# apply` takes, texts in UTF-8) over a new document, and a picture drawn from
# NAME's SVG at the face's size where the list below names one. They are put
# beside the program, where it finds them when run from the build tree, and
# installed in share/tovrell/templates, where the installed program does.
if(NOT (UNIX AND NOT APPLE AND TARGET tovrell-cli AND TARGET tovrell-render-icon AND TARGET Tovrell))
  return()
endif()

set(TOVRELL_TEMPLATE_NAMES russian-post business-letter invitation greeting-card)
# The business letter's logo area is part of its picture.
set(TOVRELL_TEMPLATE_PICTURE_business-letter logo-area)
# The face's inside, which a picture fills (PictureArea, drawing/Envelope.h).
set(TOVRELL_TEMPLATE_PICTURE_SIZE 483x514)

set(sources ${TOVRELL_PACKAGING_DIR}/templates)
set(made ${PROJECT_BINARY_DIR}/packaging/templates)
set(TOVRELL_TEMPLATES_DIR ${PROJECT_BINARY_DIR}/app/templates)
# A sanitized build's leak report at the tool's end is no fault of the templates.
set(cli ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen $<TARGET_FILE:tovrell-cli>)
set(TOVRELL_TEMPLATE_FILES)
foreach(name IN LISTS TOVRELL_TEMPLATE_NAMES)
  set(out ${TOVRELL_TEMPLATES_DIR}/${name}.tvl)
  set(picture_steps)
  set(picture_depends)
  set(picture ${TOVRELL_TEMPLATE_PICTURE_${name}})
  if(picture)
    set(png ${made}/${picture}.png)
    if(NOT TARGET tovrell_template_picture_${picture})
      add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${made}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:tovrell-render-icon>
                ${sources}/${picture}.svg ${png} ${TOVRELL_TEMPLATE_PICTURE_SIZE}
        DEPENDS tovrell-render-icon ${sources}/${picture}.svg
        VERBATIM)
      add_custom_target(tovrell_template_picture_${picture} DEPENDS ${png})
    endif()
    set(picture_steps COMMAND ${cli} set ${out}.part --picture ${png})
    set(picture_depends ${png})
  endif()
  # Made under another name and renamed once whole, so a failed step leaves
  # no template behind.
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOVRELL_TEMPLATES_DIR}
    COMMAND ${cli} new ${out}.part
    COMMAND ${cli} apply ${out}.part ${sources}/${name}.json
    ${picture_steps}
    COMMAND ${CMAKE_COMMAND} -E rename ${out}.part ${out}
    DEPENDS tovrell-cli ${sources}/${name}.json ${picture_depends}
    COMMENT "Making the template ${name}"
    VERBATIM)
  list(APPEND TOVRELL_TEMPLATE_FILES ${out})
endforeach()
add_custom_target(tovrell_templates ALL DEPENDS ${TOVRELL_TEMPLATE_FILES})
install(FILES ${TOVRELL_TEMPLATE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tovrell/templates)

# Test programs run the window from their own folders: the templates are
# copied beside `target`, where the window looks for them.
function(tovrell_templates_beside target)
  get_target_property(folder ${target} BINARY_DIR)
  set(copies)
  foreach(file IN LISTS TOVRELL_TEMPLATE_FILES)
    cmake_path(GET file FILENAME name)
    add_custom_command(OUTPUT ${folder}/templates/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${file} ${folder}/templates/${name}
      DEPENDS ${file} VERBATIM)
    list(APPEND copies ${folder}/templates/${name})
  endforeach()
  add_custom_target(${target}_templates DEPENDS ${copies})
  add_dependencies(${target}_templates tovrell_templates)
  add_dependencies(${target} ${target}_templates)
endfunction()
