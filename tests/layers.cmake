# The layers of the library include one way: base/ nothing from any other
# folder of the library, the platform layer nothing from the kernel or
# above, the kernel nothing from the folders above it, the output writers
# nothing from the top folders. Inside output/ the rooms point down too,
# from the bottom: codecs/, raster/, vector/, images/; no room includes from
# a room above it or from output/ itself (output/writers.cpp, the list of
# every writer, sits above all rooms). The top folders from the bottom:
# charts/, fields/, plot3d/, and above them side by side the screen windows
# and widgets (gui/) and the quick plots (quick/), neither including from the
# other. Inside gui/ the widgets (gui/widgets/) lie above the screen driver
# (gui/screen/), which includes nothing from them.
# The X11 plug-in (platform/x11/) includes from platform/ only, the GTK
# plug-in (platform/gtk/) from platform/ but not the X11 plug-in.
# The tests of gui/ and output/ mirror their rooms: every folder inside
# tests/gui/ and tests/output/ is named after a room of that library folder
# (the writers' goldens, tests/output/golden/, aside), and the screen
# driver's tests include nothing of the widgets. Run as
#   cmake -DSOURCE_DIR=<source tree> -P tests/layers.cmake
# Fails with the list of the includes that go the wrong way and of the test
# folders that name no room.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(output_rooms codecs raster vector images)

# Each layer with the include paths it must not use (regular expressions
# matched at the start of the included name).
set(top_forbids "charts/" "fields/" "plot3d/" "gui/" "quick/")
set(base_forbids "platform/" "kernel/" "output/" ${top_forbids})
set(platform_forbids "kernel/" "output/" ${top_forbids})
set(kernel_forbids "output/" ${top_forbids})
set(output_forbids ${top_forbids})
set(charts_forbids "fields/" "plot3d/" "gui/" "quick/")
set(fields_forbids "plot3d/" "gui/" "quick/")
set(plot3d_forbids "gui/" "quick/")
set(gui/widgets_forbids "quick/")
set(gui/screen_forbids ${gui/widgets_forbids} "gui/widgets/")
set(quick_forbids "gui/")
# The window plug-ins see the platform layer's headers and nothing above.
set(platform/x11_forbids ${platform_forbids})
set(platform/gtk_forbids ${platform_forbids} "platform/x11/")
# The screen driver's tests, like the driver, use nothing of the widgets.
set(tests/gui/screen_forbids ${gui/screen_forbids})
set(layers base platform platform/x11 platform/gtk kernel output charts fields plot3d gui/screen gui/widgets
  quick tests/gui/screen)
set(above "")
list(REVERSE output_rooms)
foreach(room ${output_rooms})
  # A room: nothing from the rooms above it, nothing from output/'s own top.
  set(output/${room}_forbids ${output_forbids} "output/[a-z_0-9]+\\.h" ${above})
  list(APPEND above "output/${room}/")
  list(APPEND layers output/${room})
endforeach()

set(violations "")
foreach(layer ${layers})
  string(JOIN "|" forbidden ${${layer}_forbids})
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      list(APPEND violations "${name}: ${line}")
    endforeach()
  endforeach()
endforeach()

# Test folders inside tests/gui/ and tests/output/ that name no room.
set(strays "")
foreach(folder gui output)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE ${SOURCE_DIR}/tests/${folder} ${SOURCE_DIR}/tests/${folder}/*)
  foreach(entry ${entries})
    if(IS_DIRECTORY ${SOURCE_DIR}/tests/${folder}/${entry} AND NOT "${folder}/${entry}" STREQUAL "output/golden"
       AND NOT IS_DIRECTORY ${SOURCE_DIR}/${folder}/${entry})
      list(APPEND strays "tests/${folder}/${entry}/ (no ${folder}/${entry}/ in the library)")
    endif()
  endforeach()
endforeach()

if(violations OR strays)
  set(text "")
  if(violations)
    string(JOIN "\n  " lines ${violations})
    string(APPEND text "includes against the layers:\n  ${lines}\n")
  endif()
  if(strays)
    string(JOIN "\n  " lines ${strays})
    string(APPEND text "test folders that name no room:\n  ${lines}\n")
  endif()
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "layers: every folder and output's rooms include only downwards; the room tests mirror the rooms")
