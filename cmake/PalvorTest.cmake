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

# How long a test program may run before it counts as hung. Most programs end
# in a few seconds and get the default; the ones below take longer (the real
# program end to end, exchanges against the simulated server, large table
# files, the GPS receiver's serial ports). Each limit leaves about six times the
# program's time on a busy 8-core machine running two tests at once, room for a
# 2-core machine under load, while a hang costs minutes, not ten of them.
set(PALVOR_TEST_TIMEOUT_DEFAULT 180)
set(PALVOR_TEST_TIMEOUTS
  program_startup_tests:600 database_dbf_tests:600 exchange_run_tests:600 database_memo_tests:600
  program_exchange_tests:600 program_map_tests:600
  clients_card_gps_tests:360 clients_gps_tests:360 database_commit_tests:600 exchange_step_tests:360
  exchange_table_exchange_tests:360 database_delimited_tests:360 exchange_login_tests:360
  exchange_file_sync_tests:360 exchange_transport_tests:360 framework_column_model_tests:360)

# palvor_test(<name> SOURCES ... LIBS ... [GUI] [TIMEOUT s])
# One test program per group; CTest runs it through the Wine wrapper
# (the cross-compiling emulator). A program that hangs fails by timeout: its
# own TIMEOUT, else its entry above, else the default.
function(palvor_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} $<TARGET_OBJECTS:palvor_resources>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} palvor_test_support gmock gtest)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${PALVOR_TEST_TIMEOUT_DEFAULT})
    foreach(entry IN LISTS PALVOR_TEST_TIMEOUTS)
      if(entry MATCHES "^${name}:([0-9]+)$")
        set(T_TIMEOUT ${CMAKE_MATCH_1})
      endif()
    endforeach()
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
