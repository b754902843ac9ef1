# Writes the library sources that a link took: those linked whole, and those
# whose objects the linker took from the library's archive (the members that
# its map names).
#   cmake -DMAP=<link map> -DARCHIVE=<archive file name> -DINPUT=<list>
#         -DOUTPUT=<file> -P linked_sources.cmake
# INPUT: the library's sources one a line, a line "--", then the sources
# linked whole. An archive member keeps only the file name of its object:
# when two sources share a name, both are written.
cmake_minimum_required(VERSION 3.20)
file(STRINGS ${INPUT} lines)
list(FIND lines "--" split)
list(SUBLIST lines 0 ${split} sources)
math(EXPR rest "${split} + 1")
list(SUBLIST lines ${rest} -1 linked)

string(REPLACE "." "\\." archive_pattern "${ARCHIVE}")
file(STRINGS ${MAP} members REGEX "${archive_pattern}\\([^)]+\\)")
set(names "")
foreach(line IN LISTS members)
  string(REGEX MATCH "${archive_pattern}\\(([^)]+)\\.o\\)" member "${line}")
  if(member)
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
foreach(source IN LISTS sources)
  get_filename_component(name ${source} NAME)
  if(name IN_LIST names)
    list(APPEND linked ${source})
  endif()
endforeach()
list(REMOVE_DUPLICATES linked)
list(SORT linked)
string(REPLACE ";" "\n" text "${linked}")
set(text "${text}\n")
# Rewritten only when it changes: the ThreadSanitizer build configures again
# when it does.
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
