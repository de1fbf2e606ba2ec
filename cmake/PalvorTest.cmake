# GoogleTest from Debian's source package, built by the cross compiler.
set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  if(TARGET ${t})
    target_compile_options(${t} PRIVATE -w)
  endif()
endforeach()

# palvor_test(<name> SOURCES ... LIBS ... [GUI] [TIMEOUT s])
# One test program per group; CTest runs it through the Wine wrapper
# (the cross-compiling emulator). A program that hangs fails by timeout; the
# limit leaves room for a machine loaded by parallel builds.
function(palvor_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:palvor_resources>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} palvor_test_support gmock gtest)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set(labels unit)
  if(T_GUI)
    set(labels gui)
  endif()
  set(environment "PALVOR_TEST_SOURCE=${CMAKE_SOURCE_DIR};PALVOR_TEST_BINARY=${CMAKE_CURRENT_BINARY_DIR}")
  if(T_GUI)
    # Windows are tried as the users see them: under the Czech locale (Wine takes it from these).
    list(APPEND environment "LC_ALL=cs_CZ.UTF-8" "LANG=cs_CZ.UTF-8")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS "${labels}" ENVIRONMENT "${environment}")
  if(T_GUI)
    # One display for the run: two GUI tests at once would take the keyboard
    # focus from each other's windows.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK palvor_display)
  endif()
endfunction()
