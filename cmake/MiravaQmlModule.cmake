# mirava_qml_module(<target> URI <Module> [QMLDIR <file>] [FILES <qml/js files...>])
# Puts the plugin (if <target> is a library) and the module's files in bin/<Module>/,
# where the engine finds them through the program's directory, and installs them
# into the Qt QML directory.
function(mirava_qml_module target)
  cmake_parse_arguments(M "" "URI;QMLDIR" "FILES" ${ARGN})
  if(NOT M_QMLDIR)
    set(M_QMLDIR ${CMAKE_CURRENT_SOURCE_DIR}/qmldir)
  endif()
  set(outdir ${MIRAVA_BIN_DIR}/${M_URI})
  set(copied)
  foreach(f IN LISTS M_QMLDIR M_FILES)
    get_filename_component(name ${f} NAME)
    get_filename_component(abs ${f} ABSOLUTE)
    add_custom_command(OUTPUT ${outdir}/${name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${outdir}/${name}
      DEPENDS ${abs} VERBATIM)
    list(APPEND copied ${outdir}/${name})
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "MODULE_LIBRARY" OR kind STREQUAL "SHARED_LIBRARY")
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${outdir})
    target_sources(${target} PRIVATE ${copied})
    install(TARGETS ${target} LIBRARY DESTINATION ${MIRAVA_INSTALL_QMLDIR}/${M_URI})
  else()
    target_sources(${target} PRIVATE ${copied})
  endif()
  install(FILES ${M_QMLDIR} ${M_FILES} DESTINATION ${MIRAVA_INSTALL_QMLDIR}/${M_URI})
endfunction()
