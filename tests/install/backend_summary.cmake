# The configure summary of the screen back ends (cmake/backends.cmake):
# what a build without the X11, OpenGL or GTK development files says, and
# that the packages it names are the ones that bring the pkg-config modules
# the build looks for.
# Usage: cmake -DSOURCE=<source dir> -P backend_summary.cmake
cmake_minimum_required(VERSION 3.20)
include(${SOURCE}/cmake/backends.cmake)
set(packages_file ${SOURCE}/tools/windows_packages.txt)
set(headless "Screen windows and dialogs in memory (headless): built")
set(x11 "Windows on an X11 display (libvexlar-x11.so)")
set(gtk "Dialogs on the display (libvexlar-gtk.so)")
set(hint "which tools/deps.sh --windows installs")

# x11_wanted x11_found gl_found gtk_wanted gtk_found | expected lines
set(cases
  "ON ON ON ON ON|${headless}|${x11}: built|OpenGL windows on the display: built|${gtk}: built"
  "ON OFF OFF ON OFF|${headless}|${x11}: not built, pkg-config finds no x11 and xext (packages libx11-dev libxext-dev, ${hint})|${gtk}: not built, they need the X11 windows"
  "ON ON OFF ON OFF|${headless}|${x11}: built|OpenGL windows on the display: not built, pkg-config finds no gl and glu (packages libgl-dev libglu1-mesa-dev, ${hint})|${gtk}: not built, pkg-config finds no gtk+-3.0 (packages libgtk-3-dev, ${hint})"
  "OFF OFF OFF ON OFF|${headless}|${x11}: not built (-DVEXLAR_X11=OFF)|${gtk}: not built, they need the X11 windows"
  "ON ON ON OFF OFF|${headless}|${x11}: built|OpenGL windows on the display: built|${gtk}: not built (-DVEXLAR_GTK=OFF)")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts flags)
  separate_arguments(flags)
  vexlar_backend_summary(lines ${flags} ${packages_file})
  if(NOT lines STREQUAL parts)
    string(APPEND failures "\n${flags}:\n  got      ${lines}\n  expected ${parts}")
  endif()
endforeach()

# Each module the build looks for comes from a package of its line, where
# pkg-config and dpkg can tell (a Debian machine with the module installed).
find_program(dpkg dpkg)
find_program(pkg_config pkg-config)
file(STRINGS ${packages_file} lines REGEX "^[^#].*:")
foreach(line IN LISTS lines)
  string(REGEX REPLACE ":.*" "" modules "${line}")
  string(REGEX REPLACE "^[^:]*: *" "" packages "${line}")
  separate_arguments(modules)
  separate_arguments(packages)
  foreach(module IN LISTS modules)
    if(NOT dpkg OR NOT pkg_config)
      break()
    endif()
    execute_process(COMMAND ${pkg_config} --variable=pcfiledir ${module} OUTPUT_VARIABLE dir
                    RESULT_VARIABLE rc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT rc EQUAL 0)
      continue()
    endif()
    execute_process(COMMAND ${dpkg} -S ${dir}/${module}.pc OUTPUT_VARIABLE owner ERROR_QUIET)
    string(REGEX REPLACE "[:,].*" "" owner "${owner}")
    if(owner AND NOT owner IN_LIST packages)
      string(APPEND failures "\n${module}.pc comes from ${owner}, which ${packages_file} does not name")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "the back-end summary is wrong:${failures}")
endif()
message(STATUS "the configure summary names each back end it builds and the packages of each it does not")
