# Sources are collected by folder so that a new file needs no edit here.
function(vek_collect_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Qt targets share one precompiled header of the Qt widgets headers.
function(vek_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/qt_pch.h")
endfunction()
