# The libraries of the core and the command line program: CLI11 and nlohmann-json (header only)
# and xxHash. Natively they are the installed packages. When ZORVALITH_HEADER_DEPS names a folder
# that holds CLI/, nlohmann/ and xxhash.h, copies of those headers alone are used and xxHash is
# compiled into its users from its header. A cross build needs that: the installed packages point
# at the build machine's /usr/include, whose C library headers would hide the target's.
set(ZORVALITH_HEADER_DEPS "" CACHE PATH "Folder with CLI/, nlohmann/ and xxhash.h, instead of the installed packages")

if(ZORVALITH_HEADER_DEPS)
  set(zv_headers ${CMAKE_BINARY_DIR}/header-deps)
  foreach(item CLI nlohmann xxhash.h)
    if(NOT EXISTS ${ZORVALITH_HEADER_DEPS}/${item})
      message(FATAL_ERROR "No ${item} in ZORVALITH_HEADER_DEPS (${ZORVALITH_HEADER_DEPS})")
    endif()
    file(COPY ${ZORVALITH_HEADER_DEPS}/${item} DESTINATION ${zv_headers})
  endforeach()
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  add_library(PkgConfig::XXHASH INTERFACE IMPORTED)
  foreach(lib CLI11::CLI11 nlohmann_json::nlohmann_json PkgConfig::XXHASH)
    target_include_directories(${lib} INTERFACE ${zv_headers})
  endforeach()
  target_compile_definitions(PkgConfig::XXHASH INTERFACE XXH_INLINE_ALL)
else()
  find_package(CLI11 REQUIRED)
  find_package(PkgConfig REQUIRED)
  # Content hashes of the rename journal.
  pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
  # The machine-readable report is written with nlohmann-json (header only).
  find_package(nlohmann_json 3 REQUIRED)
endif()
