# GoogleTest: the installed package, or built here from the sources that ZORVALITH_GTEST_SOURCE
# names (a cross build, for which the build machine's libraries do not fit).
set(ZORVALITH_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build instead of the installed package")

if(ZORVALITH_GTEST_SOURCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  # With MSVC, the C runtime as a DLL, as the project's own targets use it.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  # GoogleTest's own sources are built with their own warnings, not the project's.
  get_directory_property(zv_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${ZORVALITH_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${zv_saved_options}")
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
