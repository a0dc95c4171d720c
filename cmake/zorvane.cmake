# Shared helpers for the project's targets.

# Precompiled headers, as measured on this project (CPU time of one translation unit, -g1):
# a test source 27.8 s with the test programs' one shared header (<QtTest> and the rest, 290 MB,
# 42 s to make) and 34.5 s without, so the tests have one. For the application's areas, with
# clang 14 (the project's compiler, cmake/compiler.cmake) a batch of sixteen screens spent 10-11 s
# in its front end with the header and 17-19 s without, side by side on the same two cores.
option(ZORVANE_PCH "Precompiled header for the application's areas" ON)
option(ZORVANE_TEST_PCH "One precompiled header shared by the test programs" ON)

# Common headers, precompiled once per target. The host links only Qt.
# A curated list: whole-module headers make a precompiled header of several hundred MB that
# every translation unit then has to map.
set(ZORVANE_QT_PCH <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QDateTime>
  <QPointer> <QTimer> <QWidget> <QLabel> <QPushButton> <QLineEdit> <QBoxLayout> <QPainter> <QEvent>
  <memory> <string> <vector> <optional> <functional>)
# With the templates of the JSON value type and of Qt's containers that nearly every unit uses,
# instantiated once in the header (cmake/pch_instantiations.h): a screen compiled alone (the Debug
# build, CI's check of it) took some 0.8 s of CPU less of its 4-5 s. Only headers from outside the
# project are precompiled for the application, in every build alike: a file that uses a header of
# the project without including it fails to compile in each, alone or in a batch; one that uses a
# header of Qt, the standard library, nlohmann or QCoro that only the precompiled header brought
# in compiles in every build of the README (ZORVANE_PCH=OFF, which none of them uses, would show
# it).
set(ZORVANE_APP_PCH ${ZORVANE_QT_PCH} <QNetworkAccessManager> <QNetworkReply> <nlohmann/json.hpp>
  <qcoro/qcorotask.h> ${PROJECT_SOURCE_DIR}/cmake/pch_instantiations.h)

function(zorvane_use_pch target)
  if(NOT ZORVANE_PCH)
    return()
  endif()
  if("QT_ONLY" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE ${ZORVANE_QT_PCH})
  else()
    target_precompile_headers(${target} PRIVATE ${ZORVANE_APP_PCH})
  endif()
endfunction()

option(ZORVANE_UNITY "Compile the application's areas in unity batches" ON)
set(ZORVANE_UNITY_BATCH 8 CACHE STRING "Source files per unity batch")
# The edit loop: a Debug build compiles each screen (features/admin) as a unit of its own, so a
# change to one screen rebuilds that one object and relinks, where a batch would rebuild all the
# screens of its batch. Other configurations keep the batches, which cost less CPU in a clean
# build (app/CMakeLists.txt). -DZORVANE_SCREENS_ALONE=ON or OFF chooses for any configuration.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  option(ZORVANE_SCREENS_ALONE "Compile each screen as a unit of its own" ON)
else()
  option(ZORVANE_SCREENS_ALONE "Compile each screen as a unit of its own" OFF)
endif()

# An area library of the application: static, position independent, linked into data/app.so.
#   BATCH        source files per unity batch, where not ZORVANE_UNITY_BATCH
#   OBJECT       a part of an area compiled with options of its own, whose objects another
#                area's library takes in (SOURCES ... $<TARGET_OBJECTS:part>)
#   UNOPTIMISED  compiled without optimisation in the shared build (RelWithDebInfo); a Release
#                build optimises it as everything else
function(zorvane_area name)
  cmake_parse_arguments(A "OBJECT;UNOPTIMISED" "BATCH" "SOURCES;DEPS" ${ARGN})
  if(A_OBJECT)
    add_library(${name} OBJECT ${A_SOURCES})
  else()
    add_library(${name} STATIC ${A_SOURCES})
  endif()
  # Unity batches: the shared headers and templates are compiled once per batch instead of
  # once per file; small batches keep the rebuild after a change to one file short.
  if(NOT A_BATCH)
    set(A_BATCH ${ZORVANE_UNITY_BATCH})
  endif()
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${ZORVANE_UNITY}
    UNITY_BUILD_BATCH_SIZE ${A_BATCH})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${A_DEPS} zorvane_app_base)
  # One precompiled header for all optimised areas (-O1 and -O2 alike), made by the first, and
  # one for the unoptimised ones: a header precompiled with optimisation is refused without it.
  set(pch_group optimised)
  if(A_UNOPTIMISED)
    target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0>)
    set(pch_group unoptimised)
  endif()
  get_property(owner GLOBAL PROPERTY ZORVANE_AREA_PCH_OWNER_${pch_group})
  if(NOT ZORVANE_PCH)
  elseif(owner)
    target_precompile_headers(${name} REUSE_FROM ${owner})
  else()
    zorvane_use_pch(${name})
    set_property(GLOBAL PROPERTY ZORVANE_AREA_PCH_OWNER_${pch_group} ${name})
  endif()
endfunction()

# The project's own headers in the test programs' precompiled header: those that more than half of
# the test files include, themselves or through another header. A change to one of them rebuilds
# every test program, as their includes did before. The list and the table kit below it (record_list.h),
# the router, the demo school and the tests' own helpers for tasks and requests under way joined
# the first five once every test file was compiled alone as well (scripts/compile_alone.py): a
# sample of 64 test files compiled alone then took 189 s of CPU instead of 208 s, the test
# programs' batches as much as before.
# With them the templates over the JSON value type that the test files share, instantiated once
# in the header (tests/support/shared_instantiations.h): a batch of test files then compiles in
# less CPU: in a clean build, the feature tests 129 s instead of 152 s and the core tests 25 s
# instead of 30 s, for some 3 s more in making the header.
set(ZORVANE_TEST_APP_PCH ${PROJECT_SOURCE_DIR}/app/core/http/api_client.h
  ${PROJECT_SOURCE_DIR}/app/shared/admin_ui/form_fields.h ${PROJECT_SOURCE_DIR}/app/shared/admin_ui/page_parts.h
  ${PROJECT_SOURCE_DIR}/app/shared/admin_ui/record_list.h ${PROJECT_SOURCE_DIR}/app/shared/admin_ui/small_inputs.h
  ${PROJECT_SOURCE_DIR}/app/shared/admin_ui/confirm_dialog.h ${PROJECT_SOURCE_DIR}/app/core/session/shell_context.h
  ${PROJECT_SOURCE_DIR}/app/features/admin/router.h
  ${PROJECT_SOURCE_DIR}/tests/fake_server/fake_server.h ${PROJECT_SOURCE_DIR}/tests/fake_server/demo/demo_school.h
  ${PROJECT_SOURCE_DIR}/tests/support/task_result.h ${PROJECT_SOURCE_DIR}/tests/support/under_way.h
  ${PROJECT_SOURCE_DIR}/tests/support/shared_instantiations.h)

option(ZORVANE_TEST_UNITY "Compile the test programs in unity batches" ON)
# Thirty-two: a cold build of the test programs costs 494 s CPU in batches of four, 453 s in
# batches of eight and 1190 s file by file, and the feature tests alone 249 s in batches of eight
# and 216 s in batches of sixteen; with the precompiled header's shared instantiations, the
# feature tests 129 s in batches of sixteen and 85 s in batches of thirty-two, the UI kit's tests
# 42 s and 31 s. The clean CI run on two cores counts more than the rebuild of one changed test
# file's batch (some 20 s instead of 12 s).
set(ZORVANE_TEST_UNITY_BATCH 32 CACHE STRING "Test files per unity batch")

# The test programs' own code is compiled without optimisation in every configuration: it runs
# once and nothing times it, and in the optimised build that the tests share with the benchmarks,
# optimising it would cost some 60 % more compile time (measured on a batch of test files: 13 s
# of CPU at -O0, 18 s at -O2, header parsing included). The code under test, and the fake server
# that benchmarks run in their own process, keep their configuration's optimisation.
function(zorvane_unoptimised target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# The screens that the start-up or a benchmark runs, and the fake school server, are compiled at
# -O1 in the shared build: -O2 costs them some 60 % more compile time (a batch of screens: 21 s of
# CPU at -O1, 34 s at -O2) and they do little work of their own per row; the kit, the reply path
# and the benchmarks' bare code keep -O2. The other screens are not optimised there (see
# app/CMakeLists.txt). A Release build (what ships) optimises everything fully, so a benchmark
# passed here holds there.
function(zorvane_lightly_optimised target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
endfunction()

# A test program: every tst_*.cpp below the given test directories is one test class of the
# program and one ctest test that runs that class alone (`tests_core tst_session`), so a new
# test file needs no line anywhere. The files keep their ordinary QTEST_MAIN ending:
# support/test_main.h, force-included, turns it into a registration under the file's name, and
# support/test_main.cpp is the program's main. A few programs instead of one per file: a few
# links, automoc runs and moc objects where there were dozens.
#
# The files are compiled in unity batches (ZORVANE_TEST_UNITY_BATCH files each): what they all
# include is compiled once per batch instead of once per file. Each file is compiled as a copy
# with everything after its leading #include lines in a namespace named after the file
# (test_unity_wrap.awk), so two test files can use the same names for their helpers and test
# classes; a new file needs nothing of its own for that. What a test file then cannot do, and
# the build says so: declare something in the project's, Qt's or the standard namespaces, or
# specialize a template (put such things in a header of tests/support). Its
# Q_DECLARE_METATYPE lines are ignored, as Qt 6 needs none. -DZORVANE_TEST_UNITY=OFF compiles
# each file alone, as written.
#
# All programs are declared in tests/CMakeLists.txt: Qt Test's macros carry the declaring
# directory, and only with the same directory can they share one precompiled header.
#   DIRS         test directories, relative to tests/, searched with their subdirectories
#   QT_ONLY      links Qt only, not the application's base (and has no precompiled header)
#   EXCLUDE      a regular expression for test files of these directories that are not part of it
#   OWN_ENTRIES  test files that get no ordinary ctest entry; the caller adds what they need
#   SHARES       triples of a test file, a number of rows r and seconds s: the class runs as
#                n ctest tests side by side, one per r of its test rows, tst_x_share_1_of_n to
#                tst_x_share_n_of_n, each every n-th row (ZORVANE_TEST_SHARE,
#                support/test_main.cpp), so that a long class is not the suite's wall time on
#                its own. ctest counts the rows when it starts (cmake/test_shares.cmake), so a
#                table that grows gets more shares by itself. s is roughly how long r rows take
#                on two busy cores: ctest starts the longest tests first.
function(zorvane_test_program name)
  cmake_parse_arguments(T "QT_ONLY" "TIMEOUT;EXCLUDE" "DIRS;LIBS;ENV;OWN_ENTRIES;SHARES" ${ARGN})
  set(tests)
  foreach(dir ${T_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/tst_*.cpp)
    list(APPEND tests ${found})
  endforeach()
  if(T_EXCLUDE)
    list(FILTER tests EXCLUDE REGEX "${T_EXCLUDE}")
  endif()
  set(compiled)
  if(ZORVANE_TEST_UNITY)
    # Each file is compiled as a copy whose declarations sit in a namespace named after it
    # (test_unity_wrap.awk), so no two files of a batch can clash on a name; the originals stay
    # in the target for IDEs. The copy's `#include "tst_x.moc"` finds the moc output beside it,
    # made by moc_test_file.sh with the project's include directories only: automoc would give
    # moc all of Qt's as well, which made the test programs' moc runs 80 s of CPU of a clean
    # build instead of 2 s, for the same output.
    set(wrap ${PROJECT_SOURCE_DIR}/cmake/test_unity_wrap.awk)
    set(moc_script ${PROJECT_SOURCE_DIR}/cmake/moc_test_file.sh)
    set(includes "$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>")
    foreach(src ${tests})
      get_filename_component(test ${src} NAME_WE)
      set(copy ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity/${test}.cpp)
      set(moc_out ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity/${test}.moc)
      add_custom_command(OUTPUT ${copy}
        COMMAND awk -v src=${src} -v ns=zorvane_test_${test} -v out=${copy} -f ${wrap} ${src}
        DEPENDS ${src} ${wrap} VERBATIM)
      add_custom_command(OUTPUT ${moc_out}
        COMMAND ${moc_script} $<TARGET_FILE:Qt6::moc> ${src} ${moc_out} ${moc_out}.d ${PROJECT_SOURCE_DIR}
          ${includes}
        DEPENDS ${src} ${moc_script} Qt6::moc DEPFILE ${moc_out}.d COMMAND_EXPAND_LISTS VERBATIM)
      set_source_files_properties(${src} PROPERTIES HEADER_FILE_ONLY ON SKIP_AUTOGEN ON)
      set_source_files_properties(${copy} PROPERTIES SKIP_AUTOGEN ON)
      set_source_files_properties(${moc_out} PROPERTIES HEADER_FILE_ONLY ON SKIP_AUTOGEN ON)
      list(APPEND compiled ${copy} ${moc_out})
    endforeach()
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/${name}_unity)
  endif()
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp ${tests} ${compiled})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(ZORVANE_TEST_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${ZORVANE_TEST_UNITY_BATCH})
  endif()
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  zorvane_unoptimised(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
  if(NOT T_QT_ONLY)
    target_link_libraries(${name} PRIVATE zorvane_app_base)
  endif()
  if(T_QT_ONLY OR NOT ZORVANE_TEST_PCH)
    target_compile_options(${name} PRIVATE -include ${PROJECT_SOURCE_DIR}/tests/support/test_main.h)
  else()
    # One precompiled header for all programs, made by a target of its own (tests_pch, one empty
    # source) with the first program's settings: a program that reuses another's header waits
    # for that whole program to be built and linked, so each test program would wait on the
    # first, where now each waits only on the header.
    if(NOT TARGET tests_pch)
      set(empty ${CMAKE_CURRENT_BINARY_DIR}/tests_pch.cpp)
      file(CONFIGURE OUTPUT ${empty} CONTENT "// The test programs' precompiled header is made with this file.\n")
      add_library(tests_pch OBJECT ${empty})
      set_target_properties(tests_pch PROPERTIES AUTOMOC OFF)
      target_link_libraries(tests_pch PRIVATE Qt6::Test ${T_LIBS} zorvane_app_base)
      zorvane_unoptimised(tests_pch)
      target_include_directories(tests_pch PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
      # With the application's and the fake server's headers that most test files include: with
      # Qt's alone, a batch of screen tests spent some 4 s of its 21 s front end in the project's
      # headers (clang's -ftime-trace).
      target_precompile_headers(tests_pch PRIVATE ${ZORVANE_APP_PCH} <QtTest>
        ${PROJECT_SOURCE_DIR}/tests/support/test_main.h ${ZORVANE_TEST_APP_PCH})
    endif()
    target_precompile_headers(${name} REUSE_FROM tests_pch)
  endif()
  if(NOT T_TIMEOUT)
    # Generous: a screen class of many cases takes two minutes on a loaded two-core machine.
    set(T_TIMEOUT 300)
  endif()
  foreach(src ${tests})
    get_filename_component(test ${src} NAME_WE)
    if(test IN_LIST T_OWN_ENTRIES)
      continue()
    endif()
    # A test function may take as long as its whole entry: Qt Test's own limit of five minutes per
    # function would end a walk over every page on a machine busy with builds before ctest's.
    set(environment "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;ZORVANE_BIN=${ZORVANE_OUT};QTEST_FUNCTION_TIMEOUT=${T_TIMEOUT}000;${T_ENV}")
    list(FIND T_SHARES ${test} at)
    if(at GREATER_EQUAL 0)
      math(EXPR at "${at} + 1")
      list(GET T_SHARES ${at} rows_per_share)
      math(EXPR at "${at} + 1")
      list(GET T_SHARES ${at} share_seconds)
      set(shares ${CMAKE_CURRENT_BINARY_DIR}/${test}_shares.cmake)
      file(GENERATE OUTPUT ${shares} CONTENT
"set(cmake [==[${CMAKE_COMMAND}]==])
set(program [==[$<TARGET_FILE:${name}>]==])
set(test ${test})
set(rows_per_share ${rows_per_share})
set(share_seconds ${share_seconds})
set(timeout ${T_TIMEOUT})
set(environment [==[${environment}]==])
set(list [==[${CMAKE_CURRENT_BINARY_DIR}/${test}_rows.cmake]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/test_shares.cmake]==])
")
      set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${shares})
    else()
      add_test(NAME ${test} COMMAND ${name} ${test})
      set_tests_properties(${test} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
    endif()
  endforeach()
endfunction()

# What every part of the application links: Qt, coroutines, JSON.
add_library(zorvane_app_base INTERFACE)
target_link_libraries(zorvane_app_base INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core nlohmann_json::nlohmann_json)

# Every target below DIR, its subdirectories' too.
function(zorvane_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zorvane_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Automoc runs moc with the project's include directories only (cmake/moc_own_includes.sh):
# the same output, 1.5 s of CPU less per header. Called once every target is declared.
function(zorvane_moc_own_includes)
  set(wrapper ${CMAKE_BINARY_DIR}/moc_own_includes)
  file(GENERATE OUTPUT ${wrapper} CONTENT
"#!/bin/sh
exec '${PROJECT_SOURCE_DIR}/cmake/moc_own_includes.sh' '$<TARGET_FILE:Qt6::moc>' '${PROJECT_SOURCE_DIR}' \"$@\"
" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  zorvane_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
    endif()
  endforeach()
endfunction()
