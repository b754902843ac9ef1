# vexlar_unity_groups(TARGET PREFIX BATCH OPTION SOURCE...): TARGET compiles
# the SOURCEs in unity files of up to BATCH sources each, grouped by
# tools/unity_groups.py so that two sources that define the same file-local
# name never share one (groups PREFIX_0, PREFIX_1, ...); OPTION is the cache
# option that turns the unity build off, named when the grouping fails. The
# groups are made afresh at configure time whenever a source changes.
find_program(VEXLAR_PYTHON3 python3 REQUIRED)
function(vexlar_unity_groups target prefix batch option)
  execute_process(
    COMMAND ${VEXLAR_PYTHON3} ${CMAKE_SOURCE_DIR}/tools/unity_groups.py
            --batch ${batch} --root ${CMAKE_SOURCE_DIR} ${ARGN}
    OUTPUT_VARIABLE groups RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tools/unity_groups.py failed: configure with -D${option}=OFF to build without it")
  endif()
  string(REPLACE "\n" ";" groups "${groups}")
  foreach(line IN LISTS groups)
    if(line MATCHES "^([0-9]+)\t(.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${prefix}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes a source included into a unity file for a header, and warns of
  # every type in it that has a member of a file-local type (a suite's
  # fixtures, a writer's records).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/tools/unity_groups.py)
endfunction()
