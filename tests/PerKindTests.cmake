# Run by CTest before it lists the tests: one test per unit kind of a test
# program's per-kind guards (instantiations named EveryEmulated...), which
# runs every case of that kind in one process. The window, the emulated
# units and the program's start are paid once a kind instead of once a case;
# each case still builds its own fixture, and a failure names its case in the
# output and its kind in the test's name: shell.EveryEmulatedType/Type4A.
#
# Expects EXECUTABLE, PREFIX, ENVIRONMENT, TIMEOUT, SAMPLE_KINDS (the kinds,
# as their two hex digits, that the sanitizer pass keeps: labelled
# family_sample; the others every_kind) and LIST_FILE (the cached listing).
if(NOT EXISTS "${EXECUTABLE}")
  return()
endif()
if(NOT EXISTS "${LIST_FILE}" OR NOT "${LIST_FILE}" IS_NEWER_THAN "${EXECUTABLE}")
  execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests "--gtest_filter=EveryEmulated*"
                  OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    # A test that cannot start tells the run that the guards were never listed.
    add_test("${PREFIX}EveryEmulated_NOT_LISTED" "${PREFIX}EveryEmulated_NOT_LISTED")
    return()
  endif()
  file(WRITE "${LIST_FILE}" "${listing}")
endif()
file(STRINGS "${LIST_FILE}" lines)

# "EveryEmulatedType/DifferentialGuard." starts a suite, "  Case/Type4A  # ..."
# is one of its cases; the instantiation and the parameter's name make the group.
set(groups)
set(instantiation)
foreach(line IN LISTS lines)
  if(line MATCHES "^(EveryEmulated[A-Za-z0-9_]*)/")
    set(instantiation "${CMAKE_MATCH_1}")
  elseif(instantiation AND line MATCHES "^  [A-Za-z0-9_]+/([A-Za-z0-9_]+)")
    list(APPEND groups "${instantiation}/${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES groups)

foreach(group IN LISTS groups)
  string(REGEX REPLACE "^([^/]*)/(.*)$" "\\1" instantiation "${group}")
  string(REGEX REPLACE "^([^/]*)/(.*)$" "\\2" kind "${group}")
  set(label every_kind)
  foreach(sample IN LISTS SAMPLE_KINDS)
    if(kind MATCHES "^(Type|0x)${sample}$")
      set(label family_sample)
    endif()
  endforeach()
  set(name "${PREFIX}${group}")
  add_test("${name}" "${EXECUTABLE}" "--gtest_filter=${instantiation}/*/${kind}")
  # A kind whose cases all skip passes: its skips stay in the output. The
  # groups are the longest tests: started first, none is left to run alone
  # at the end of a parallel run on a clean clone (no cost data yet).
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${ENVIRONMENT}" TIMEOUT "${TIMEOUT}" LABELS "${label}"
                       COST 1000)
endforeach()
