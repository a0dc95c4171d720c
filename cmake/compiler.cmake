# The project's one compiler, for every build it makes (the run command's, the tests' and
# benchmarks', a Debug loop's, the sanitizers' and fuzz targets', the demo school server's):
# clang 14, which scripts/install-deps.sh installs. GCC 12 (Debian 12's own) refuses some of the
# coroutine code ("array used as initializer") and has built other coroutines wrongly (a temporary
# destroyed twice inside co_await), so it is not used at all.
#
# Included before project() by the top CMakeLists.txt and by the demo server's own project
# (tests/fake_server): a build directory configured without a compiler of its choice gets
# clang++-14 (CXX or -DCMAKE_CXX_COMPILER still choose another, which zorvane_check_compiler()
# then judges). Without it, configuring stops at once, saying how to get it.
set(ZORVANE_COMPILER clang++-14)
set(ZORVANE_COMPILER_HINT "install it with scripts/install-deps.sh")

if(NOT CMAKE_CXX_COMPILER AND "$ENV{CXX}" STREQUAL "" AND NOT CMAKE_TOOLCHAIN_FILE)
  find_program(ZORVANE_COMPILER_PATH ${ZORVANE_COMPILER})
  if(NOT ZORVANE_COMPILER_PATH)
    message(FATAL_ERROR "Zorvane is built with clang 14 (${ZORVANE_COMPILER}), which is not installed: ${ZORVANE_COMPILER_HINT}.")
  endif()
  set(CMAKE_CXX_COMPILER ${ZORVANE_COMPILER_PATH})
endif()

# Called after project(): a compiler known to refuse or miscompile this code (GCC, clang before
# 14) stops the configuration, in one line, before anything is compiled with it.
macro(zorvane_check_compiler)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} (${CMAKE_CXX_COMPILER}) refuses or miscompiles Zorvane's coroutines: build with clang 14 (${ZORVANE_COMPILER}; ${ZORVANE_COMPILER_HINT}) in a new build directory, or pass -DCMAKE_CXX_COMPILER=${ZORVANE_COMPILER}.")
  endif()
endmacro()
