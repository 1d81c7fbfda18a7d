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
# window, placed together in its code (cmake/start-order.txt, written by
# `scripts/vek start-order`). Spread over the whole program they bring nearly
# all of its code pages in; together they fit in a few dozen. The linker's own
# default script, with those sections put first among the program's code,
# becomes the program's linker script. Names the list no longer matches are
# skipped, so a stale list only costs memory, never the build; a linker whose
# script has no place for them links as before.
function(vek_start_order_layout target)
  if(VEK_SANITIZE OR VEK_FUZZ)
    return()
  endif()
  set(order "${PROJECT_SOURCE_DIR}/cmake/start-order.txt")
  set(script "${PROJECT_BINARY_DIR}/vek-start-order.ld")
  get_property(made GLOBAL PROPERTY VEK_START_ORDER_SCRIPT SET)
  if(NOT made)
    set_property(GLOBAL PROPERTY VEK_START_ORDER_SCRIPT "")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${order}")
    set(probe "${PROJECT_BINARY_DIR}/vek-start-order-probe.cpp")
    file(WRITE "${probe}" "int main() { return 0; }\n")
    set(packs)
    if(VEK_LINKER_PACKS_RELOCS)
      set(packs -Wl,-z,pack-relative-relocs)
    endif()
    execute_process(
      COMMAND "${CMAKE_CXX_COMPILER}" -Wl,--verbose -Wl,--gc-sections ${packs} "${probe}"
              -o "${PROJECT_BINARY_DIR}/vek-start-order-probe"
      OUTPUT_VARIABLE verbose ERROR_QUIET RESULT_VARIABLE failed)
    set(anchor "    *(.text.hot .text.hot.*)")
    string(FIND "${verbose}" "${anchor}" at)
    if(NOT failed AND EXISTS "${order}" AND at GREATER -1
       AND verbose MATCHES "GNU ld.*\n=+\n(.*)\n=+\n")
      set(default_script "${CMAKE_MATCH_1}")
      file(STRINGS "${order}" sections)
      set(first "")
      foreach(section IN LISTS sections)
        string(APPEND first "    *(${section})\n")
      endforeach()
      string(REPLACE "${anchor}" "${first}${anchor}" ordered "${default_script}")
      # Rewritten only when it changes: a new script relinks the program.
      set(old "")
      if(EXISTS "${script}")
        file(READ "${script}" old)
      endif()
      if(NOT old STREQUAL "${ordered}\n")
        file(WRITE "${script}" "${ordered}\n")
      endif()
      set_property(GLOBAL PROPERTY VEK_START_ORDER_SCRIPT "${script}")
    endif()
  endif()
  get_property(made_script GLOBAL PROPERTY VEK_START_ORDER_SCRIPT)
  if(made_script)
    target_link_options(${target} PRIVATE "-Wl,-T,${made_script}")
    set_target_properties(${target} PROPERTIES LINK_DEPENDS "${made_script}")
  endif()
endfunction()
