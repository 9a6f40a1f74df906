# GoogleTest: the system package natively; built from Debian's sources for
# the cross build, where no prebuilt library exists.
if(CMAKE_CROSSCOMPILING)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# One ctest entry per test program; under the cross build ctest runs it
# through the Wine wrapper.
function(qnvfw_add_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  # A hung test fails on its own instead of holding up the whole run.
  set_tests_properties(${name} PROPERTIES TIMEOUT 900)
endfunction()
