# Build step: plugins.qmltypes of one C++ QML module (URI, IMPORTS, OUT, DUMP), so that
# qmllint and editors know its types. A dump that fails leaves no file and warns.
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${DUMP} -nonrelocatable ${URI} 1.0 ${IMPORTS}
  OUTPUT_VARIABLE types ERROR_VARIABLE errors RESULT_VARIABLE result)
if(result EQUAL 0 AND types MATCHES "Module {")
  file(WRITE ${OUT}.new "${types}")
  file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUT}.new)
else()
  file(REMOVE ${OUT})
  message(WARNING "No type description for QML module ${URI}: ${errors}")
endif()
