# Fails when a message box gets a text that is not from the message catalog:
# a string literal in a call of ShowMessage, ShowErrorMessage or
# ShowMessageBox (up to the end of its statement). The gate itself, which
# names the functions in its own texts, is left out.
# Run as: cmake -DSOURCE_DIR=<src> -P CheckMessageTexts.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(faults 0)
file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  if(rel MATCHES "^platform/DialogGate\\.(h|cpp)$")
    continue()
  endif()
  file(READ "${file}" text)
  if(NOT text MATCHES "Show(Error)?Message")
    continue()
  endif()
  # Comments may show the calls with any text.
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "Show(Error)?Message(Box)?[ \t\r\n]*\\([^;]*\"" calls "${text}")
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "[ \t\r\n]+" " " call "${call}")
    message(SEND_ERROR "${rel}: a message text that is not from the catalog: ${call}")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} message(s) pass a literal text; add a catalog entry to core/MessageTexts.def")
endif()
