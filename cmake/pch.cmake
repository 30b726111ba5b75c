# Precompiled headers: the JSON library, fmt, glm and the standard library's common headers
# (and gtest and gmock for the tests) are parsed once a build into a precompiled header that every
# library, program and test then loads, instead of once in every batch. GCC takes a precompiled
# header only from a compile with the same optimisation flags (a mismatch can crash it), so the
# libraries and programs share one and the tests, which compile at their own level, another.
# Configure with -DSKYWAY_PCH=OFF to parse every batch from the text.

set(_skyway_pch_common
  <nlohmann/json.hpp> <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>
  <algorithm> <functional> <map> <memory> <optional> <string> <unordered_map> <variant>
  <vector>)

# Whether `target` is built against skyway_core (directly or through another of our libraries):
# only those share the defines the precompiled header was made with.
function(_skyway_uses_core target out)
  set(found OFF)
  if(target STREQUAL "skyway_core")
    set(found ON)
  elseif(TARGET ${target} AND target MATCHES "^skyway_|_test$|_bench$|^skyway$")
    get_target_property(libs ${target} LINK_LIBRARIES)
    get_target_property(ilibs ${target} INTERFACE_LINK_LIBRARIES)
    foreach(l ${libs} ${ilibs})
      if(l AND NOT l MATCHES "NOTFOUND$" AND NOT l MATCHES "::")
        get_property(seen GLOBAL PROPERTY _skyway_core_seen_${l} SET)
        if(seen)
          get_property(uses GLOBAL PROPERTY _skyway_core_seen_${l})
        else()
          _skyway_uses_core(${l} uses)
          set_property(GLOBAL PROPERTY _skyway_core_seen_${l} ${uses})
        endif()
        if(uses)
          set(found ON)
          break()
        endif()
      endif()
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(skyway_precompiled_headers)
  if(NOT SKYWAY_PCH OR SKYWAY_FUZZ)
    return()
  endif()
  set(empty ${PROJECT_BINARY_DIR}/pch/empty.cpp)
  if(NOT EXISTS ${empty})
    file(WRITE ${empty} "")
  endif()
  # Made with what skyway_core gives the code built against it (glm's defines, fmt's, ...).
  get_target_property(core_libs skyway_core INTERFACE_LINK_LIBRARIES)
  get_target_property(core_defs skyway_core INTERFACE_COMPILE_DEFINITIONS)
  add_library(skyway_pch_code OBJECT ${empty})
  target_link_libraries(skyway_pch_code PRIVATE ${core_libs})
  target_compile_definitions(skyway_pch_code PRIVATE ${core_defs})
  target_precompile_headers(skyway_pch_code PRIVATE ${_skyway_pch_common})
  if(TARGET GTest::gtest)
    add_library(skyway_pch_tests OBJECT ${empty})
    target_link_libraries(skyway_pch_tests PRIVATE ${core_libs} GTest::gtest GTest::gmock)
    target_compile_definitions(skyway_pch_tests PRIVATE ${core_defs})
    skyway_test_options(skyway_pch_tests)
    target_precompile_headers(skyway_pch_tests PRIVATE ${_skyway_pch_common}
      <gtest/gtest.h> <gmock/gmock.h>)
  endif()

  # Every target of the build (the folders as cmake/unity.cmake collects them).
  _skyway_collect_dirs(${PROJECT_SOURCE_DIR})
  set(targets "")
  foreach(d ${_skyway_dirs})
    get_property(in_dir DIRECTORY ${d} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND targets ${in_dir})
  endforeach()
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    # Position-independent code (the window module's parts) is a flag of its own: compiled as it is.
    get_target_property(pic ${t} POSITION_INDEPENDENT_CODE)
    if(pic)
      continue()
    endif()
    _skyway_uses_core(${t} uses_core)
    if(NOT uses_core)
      continue()
    endif()
    get_target_property(is_test ${t} SKYWAY_TEST)
    if(is_test)
      target_precompile_headers(${t} REUSE_FROM skyway_pch_tests)
    else()
      target_precompile_headers(${t} REUSE_FROM skyway_pch_code)
    endif()
  endforeach()
endfunction()
