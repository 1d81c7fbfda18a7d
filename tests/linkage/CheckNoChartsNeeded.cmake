# Fails when a program names Qt Charts or Qt OpenGL among the libraries the
# loader maps at its start: those come with the chart module, on the first
# chart shown. Run as: cmake -DREADELF=<readelf> -DFILES=<a;b> -P CheckNoChartsNeeded.cmake
if(NOT READELF OR NOT FILES)
  message(FATAL_ERROR "READELF and FILES must be set")
endif()

set(faults 0)
foreach(file IN LISTS FILES)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${READELF} could not read ${file}")
  endif()
  string(REGEX MATCHALL "NEEDED[^\n]*\\[(libQt6(Charts|OpenGL)[^]]*)\\]" needed "${dynamic}")
  foreach(line IN LISTS needed)
    message(SEND_ERROR "${file}: ${line}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} library(ies) mapped at start that only the chart module needs")
endif()
