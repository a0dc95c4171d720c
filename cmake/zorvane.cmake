# Shared helpers for the project's targets.

# Common headers, precompiled once per target. The host links only Qt.
# A curated list: whole-module headers make a precompiled header of several hundred MB that
# every translation unit then has to map.
set(ZORVANE_QT_PCH <QObject> <QString> <QStringList> <QList> <QHash> <QMap> <QVariant> <QDateTime>
  <QPointer> <QTimer> <QWidget> <QLabel> <QPushButton> <QLineEdit> <QBoxLayout> <QPainter> <QEvent>
  <memory> <string> <vector> <optional> <functional>)
set(ZORVANE_APP_PCH ${ZORVANE_QT_PCH} <QNetworkAccessManager> <QNetworkReply> <nlohmann/json.hpp>
  <qcoro/qcorotask.h>)

function(zorvane_use_pch target)
  if("QT_ONLY" IN_LIST ARGN)
    target_precompile_headers(${target} PRIVATE ${ZORVANE_QT_PCH})
  else()
    target_precompile_headers(${target} PRIVATE ${ZORVANE_APP_PCH})
  endif()
endfunction()

# An area library of the application: static, position independent, linked into data/app.so.
function(zorvane_area name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(${name} PUBLIC ${A_DEPS} zorvane_app_base)
  zorvane_use_pch(${name})
endfunction()

# A Qt Test executable registered with ctest, run offscreen.
function(zorvane_test name)
  cmake_parse_arguments(T "QT_ONLY" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/app)
  if(T_QT_ONLY)
    zorvane_use_pch(${name} QT_ONLY)
  else()
    target_link_libraries(${name} PRIVATE zorvane_app_base)
    # The test programs of one directory share one precompiled header (each of its own would
    # cost some 200 MB of disk and a compile); Qt's test macros name the directory, so one per
    # directory. Its owner links what the directory's first test links.
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(MAKE_C_IDENTIFIER "${rel}" rel_id)
    set(owner zorvane_test_pch_${rel_id})
    if(NOT TARGET ${owner})
      add_executable(${owner} ${PROJECT_SOURCE_DIR}/tests/support/pch_main.cpp)
      set_target_properties(${owner} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/pch)
      target_link_libraries(${owner} PRIVATE Qt6::Test ${T_LIBS} zorvane_app_base)
      zorvane_use_pch(${owner})
    endif()
    target_precompile_headers(${name} REUSE_FROM ${owner})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime;ZORVANE_BIN=${ZORVANE_OUT};${T_ENV}")
endfunction()

# What every part of the application links: Qt, coroutines, JSON.
add_library(zorvane_app_base INTERFACE)
target_link_libraries(zorvane_app_base INTERFACE
  Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json)
target_compile_definitions(zorvane_app_base INTERFACE
  ZORVANE_TENANT_DIRECTORY="${ZORVANE_TENANT_DIRECTORY}")

# Every tst_*.cpp in a test directory (RECURSE: and in the directories below it) becomes one
# ctest test linked to the given libraries.
function(zorvane_tests_in_dir)
  cmake_parse_arguments(D "RECURSE" "" "LIBS" ${ARGN})
  if(D_RECURSE)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  else()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  endif()
  foreach(src ${tests})
    get_filename_component(name ${src} NAME_WE)
    zorvane_test(${name} SOURCES ${src} LIBS ${D_LIBS})
  endforeach()
endfunction()
