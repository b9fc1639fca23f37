# Precompiled headers. Each list names the headers one family of targets
# precompiles; add a header that many files of the family include and that is
# slow to parse. -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them,
# which shows an #include a file forgot.
#
# A library folder precompiles QUELT_PCH_<folder> when that list is set (for
# headers only that folder may see, such as the Qt headers in platform/: set
# it to ${QUELT_PCH_LIBRARY} and the folder's own); every other folder reuses
# one PCH of QUELT_PCH_LIBRARY. The test executables reuse one PCH of
# QUELT_PCH_TESTS, built with the test main.
set(QUELT_PCH_LIBRARY
  <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory>
  <string> <string_view> <utility> <vector>
  [["platform/CString.h"]])
set(QUELT_PCH_TESTS ${QUELT_PCH_LIBRARY} <gtest/gtest.h>)

# Gives a library folder's object library <target> its precompiled headers.
function(quelt_precompile_folder target folder)
  if(DEFINED QUELT_PCH_${folder})
    target_precompile_headers(${target} PRIVATE ${QUELT_PCH_${folder}})
  elseif(QUELT_PCH_LIBRARY)
    if(NOT TARGET quelt_pch)
      # A target of its own builds the shared PCH, so no folder waits for another.
      set(host_source ${CMAKE_BINARY_DIR}/quelt_pch.cpp)
      file(CONFIGURE OUTPUT ${host_source} CONTENT "// Builds the library's shared precompiled header.\n")
      add_library(quelt_pch OBJECT ${host_source})
      target_include_directories(quelt_pch PRIVATE ${CMAKE_SOURCE_DIR})
      target_precompile_headers(quelt_pch PRIVATE ${QUELT_PCH_LIBRARY})
    endif()
    target_precompile_headers(${target} REUSE_FROM quelt_pch)
  endif()
endfunction()

# Gives a test executable <target> the tests' PCH, which <host> builds; the
# two must share compile options and definitions for the compiler to take it.
function(quelt_precompile_test target host)
  if(target STREQUAL host)
    target_precompile_headers(${target} PRIVATE ${QUELT_PCH_TESTS})
  else()
    target_precompile_headers(${target} REUSE_FROM ${host})
  endif()
endfunction()
