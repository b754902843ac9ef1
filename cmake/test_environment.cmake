# Every test runs apart from the machine's own state: a registry store of
# its own (VEXLAR_REGISTRY names a file of the test's folder, which no test
# finds unless it writes it), and a home and XDG folders of its own. A
# machine where an installation is registered (/etc/vexlar/registry naming
# its data folder), or whose HOME holds fonts, a user site of Python
# modules or GTK settings, then runs the tests as any other does.
#
# vx_tests_apart_from_the_machine(): gives each test of the current folder
# its folder below <build>/tests/machine-free/<test>/. Every folder that
# adds tests defers a call to it to its end:
#   cmake_language(DEFER CALL vx_tests_apart_from_the_machine)
# (the test tests_apart_from_the_machine finds a test left out). A test that
# sets one of these variables itself (ENVIRONMENT) keeps its own.
#
# The tests share one temporary folder (TMPDIR), VEXLAR_TEST_TMPDIR, below
# the system's (where the tests' other users reach it, wherever the build
# tree lies): the fixture vx_temporary_folder (tests/CMakeLists.txt) makes
# it empty before the tests and fails the run when they left anything in
# it. Its name is short (some tests show a temporary file's whole name in
# a message line of bounded length) and differs from build tree to build
# tree.
string(MD5 vx_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${vx_build_hash}" 0 6 vx_build_hash)
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(VEXLAR_TEST_TMPDIR "$ENV{TMPDIR}/vxt-${vx_build_hash}")
else()
  set(VEXLAR_TEST_TMPDIR "/tmp/vxt-${vx_build_hash}")
endif()
function(vx_tests_apart_from_the_machine)
  get_property(tests DIRECTORY PROPERTY TESTS)
  set(root ${CMAKE_BINARY_DIR}/tests/machine-free)
  foreach(name IN LISTS tests)
    string(MAKE_C_IDENTIFIER "${name}" folder_name)
    set(folder ${root}/${folder_name})
    file(MAKE_DIRECTORY ${folder}/home)
    get_property(own TEST ${name} PROPERTY ENVIRONMENT)
    set(changes "")
    # Python's user site lies below HOME, and PYTHONUSERBASE, PYTHONPATH
    # and PERL5LIB would bring the machine's modules in all the same.
    foreach(change IN ITEMS "VEXLAR_REGISTRY=set:${folder}/registry" "HOME=set:${folder}/home"
                            "XDG_CONFIG_HOME=set:${folder}/home/.config"
                            "XDG_DATA_HOME=set:${folder}/home/.local/share"
                            "XDG_CACHE_HOME=set:${folder}/home/.cache"
                            "XDG_STATE_HOME=set:${folder}/home/.local/state"
                            "PYTHONUSERBASE=unset:" "PYTHONPATH=unset:" "PERL5LIB=unset:"
                            "TMPDIR=set:${VEXLAR_TEST_TMPDIR}")
      string(REGEX REPLACE "=.*" "" variable "${change}")
      if(NOT own MATCHES "(^|;)${variable}=")
        list(APPEND changes "${change}")
      endif()
    endforeach()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION ${changes})
    get_property(fixtures TEST ${name} PROPERTY FIXTURES_SETUP)
    get_property(cleanup TEST ${name} PROPERTY FIXTURES_CLEANUP)
    if(NOT "vx_temporary_folder" IN_LIST fixtures AND NOT "vx_temporary_folder" IN_LIST cleanup)
      set_property(TEST ${name} APPEND PROPERTY FIXTURES_REQUIRED vx_temporary_folder)
    endif()
  endforeach()
endfunction()
