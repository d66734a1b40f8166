# mirava_qml_module(<target> URI <Module> [QMLDIR <file>] [FILES <qml/js files...>])
# Puts the plugin (if <target> is a library) and the module's files in bin/<Module>/,
# where the engine finds them through the program's directory, and installs them
# into MIRAVA_INSTALL_QMLDIR. A plugin's module also gets its plugins.qmltypes there.
get_target_property(qt_qmake Qt5::qmake IMPORTED_LOCATION)
get_filename_component(qt_bin_dir ${qt_qmake} DIRECTORY)
find_program(MIRAVA_QMLPLUGINDUMP qmlplugindump HINTS ${qt_bin_dir})
find_program(MIRAVA_QMLLINT qmllint HINTS ${qt_bin_dir})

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
    # The module's types for qmllint and editors, from the built plugin.
    if(MIRAVA_QMLPLUGINDUMP)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DDUMP=${MIRAVA_QMLPLUGINDUMP} -DURI=${M_URI} -DIMPORTS=${MIRAVA_BIN_DIR}
                -DOUT=${outdir}/plugins.qmltypes -P ${CMAKE_SOURCE_DIR}/cmake/MiravaDumpQmlTypes.cmake
        VERBATIM)
    endif()
    install(TARGETS ${target} LIBRARY DESTINATION ${MIRAVA_INSTALL_QMLDIR}/${M_URI})
  else()
    target_sources(${target} PRIVATE ${copied})
  endif()
  install(FILES ${M_QMLDIR} ${M_FILES} DESTINATION ${MIRAVA_INSTALL_QMLDIR}/${M_URI})
endfunction()
