# The layers of the library include one way: base/ nothing from any other
# folder of the library, the platform layer nothing from the kernel or
# above, the kernel nothing from the folders above it, the output writers
# nothing from the charts, fields, 3D graphics or the screen windows. Run as
#   cmake -DSOURCE_DIR=<source tree> -P tests/layers.cmake
# Fails with the list of the includes that go the wrong way.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(base_forbids platform kernel output charts fields plot3d gui)
set(platform_forbids kernel output charts fields plot3d gui)
set(kernel_forbids output charts fields plot3d gui)
set(output_forbids charts fields plot3d gui)

set(violations "")
foreach(layer base platform kernel output)
  string(JOIN "|" forbidden ${${layer}_forbids})
  file(GLOB sources ${SOURCE_DIR}/${layer}/*.cpp ${SOURCE_DIR}/${layer}/*.h)
  foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})/")
    foreach(line ${lines})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(STRIP "${line}" line)
      list(APPEND violations "${name}: ${line}")
    endforeach()
  endforeach()
endforeach()

if(violations)
  string(JOIN "\n  " text ${violations})
  message(FATAL_ERROR "includes against the layers:\n  ${text}")
endif()
message(STATUS "layers: base/, platform/, kernel/ and output/ include only downwards")
