# Writes OUT, a header that defines VXP_DUE_<name> for every hand-written
# wrapper that the generated wrappers IN declare: those whose routine the
# library builds.  The file is rewritten only when that list changes.
file(STRINGS "${IN}" decls REGEX "^PyObject \\*vexlar_[a-z0-9_]+\\(PyObject \\*self, PyObject \\*args\\);$")
set(text "/* Generated from python_wrappers.cpp: hand-written wrappers due. */\n")
foreach(decl IN LISTS decls)
  string(REGEX REPLACE "^PyObject \\*vexlar_([a-z0-9_]+)\\(.*$" "\\1" name "${decl}")
  string(APPEND text "#define VXP_DUE_${name} 1\n")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
