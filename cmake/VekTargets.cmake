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

# One precompiled header of the common Qt class headers, built once by
# vek_qt_pch and reused by every Qt target. A reusing target must compile with
# the flags the header was built with; it may add definitions that the Qt
# headers in it never test (QT_CHARTS_LIB, QT_TESTLIB_LIB, our own).
function(vek_qt_pch_target)
  add_library(vek_qt_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/qt_pch.cpp")
  target_link_libraries(vek_qt_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(vek_qt_pch PRIVATE "${PROJECT_SOURCE_DIR}/cmake/qt_pch.h")
endfunction()

# Whether a file reaches a Qt header through its includes, followed through
# our own headers. Remembered per file for the whole configure run.
function(vek_reaches_qt file out)
  get_property(seen GLOBAL PROPERTY "VEK_REACHES_QT:${file}" SET)
  if(seen)
    get_property(result GLOBAL PROPERTY "VEK_REACHES_QT:${file}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY "VEK_REACHES_QT:${file}" FALSE)  # include cycles end here
  get_filename_component(dir "${file}" DIRECTORY)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(result FALSE)
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*<Q")
      set(result TRUE)
    elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(header "${CMAKE_MATCH_1}")
      foreach(root "${dir}" "${PROJECT_SOURCE_DIR}/src" "${PROJECT_SOURCE_DIR}/tests")
        if(EXISTS "${root}/${header}")
          vek_reaches_qt("${root}/${header}" result)
          break()
        endif()
      endforeach()
    endif()
    if(result)
      break()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "VEK_REACHES_QT:${file}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A Qt target: moc and rcc, and the shared precompiled header for the sources
# that include Qt at all (loading the header costs a source without Qt more
# than it saves).
function(vek_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_precompile_headers(${target} REUSE_FROM vek_qt_pch)
  get_target_property(sources ${target} SOURCES)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cc|cxx)$")
      vek_reaches_qt("${source}" uses_qt)
      if(NOT uses_qt)
        set_source_files_properties("${source}" PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()

# The functions a program runs from its start to the first painted main
# window, placed together at the front of its code (cmake/start-order.txt,
# written by `scripts/vek start-order`). Spread over the whole program they
# bring nearly all of its code pages in; together they fit in a few dozen.
# Needs the gold linker (part of binutils); without it the layout is the
# default one. Names the list no longer matches are skipped, so a stale list
# only costs memory, never the build.
function(vek_start_order_layout target)
  if(VEK_SANITIZE OR VEK_FUZZ)
    return()
  endif()
  if(NOT DEFINED VEK_LINKER_GOLD)
    check_linker_flag(CXX "-fuse-ld=gold" VEK_LINKER_GOLD)
  endif()
  set(order "${PROJECT_SOURCE_DIR}/cmake/start-order.txt")
  if(VEK_LINKER_GOLD AND EXISTS "${order}")
    target_link_options(${target} PRIVATE -fuse-ld=gold "-Wl,--section-ordering-file=${order}")
    set_target_properties(${target} PROPERTIES VEK_START_ORDER ON LINK_DEPENDS "${order}")
  endif()
endfunction()
