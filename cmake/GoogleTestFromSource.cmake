# GoogleTest and GoogleMock built from their sources with the project's own
# compiler, for a cross build for which the system has no GoogleTest package.
# It gives the same targets as find_package(GTest): GTest::gtest_main and
# GTest::gmock.
set(DUNVEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "The GoogleTest source tree")
if(NOT EXISTS ${DUNVEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${DUNVEL_GOOGLETEST_SOURCE} (package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${DUNVEL_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# Its own code is not held to the project's warning options.
foreach(target gtest gtest_main gmock gmock_main)
  target_compile_options(${target} PRIVATE -w)
endforeach()
