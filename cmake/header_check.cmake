# check_headers: every header of the project compiles on its own (and twice in a row, so a missing
# include guard shows too). Not part of the default build; scripts/test builds it.
#
# Each header gets a generated source that includes it and nothing else. The sources see every
# library of the project and the test frameworks, so what this checks is a header's own includes,
# not the include paths of the folder it sits in.

file(GLOB_RECURSE _skyway_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/content/*.h ${PROJECT_SOURCE_DIR}/tests/*.h)

set(_skyway_libraries "")
function(_skyway_collect_libraries dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
      if(t MATCHES "^skyway_")
        list(APPEND _skyway_libraries ${t})
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    _skyway_collect_libraries(${d})
  endforeach()
  set(_skyway_libraries ${_skyway_libraries} PARENT_SCOPE)
endfunction()
_skyway_collect_libraries(${PROJECT_SOURCE_DIR})

set(_skyway_header_sources "")
foreach(h ${_skyway_headers})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${h})
  string(MAKE_C_IDENTIFIER ${rel} id)
  set(src ${PROJECT_BINARY_DIR}/header_check/${id}.cpp)
  set(text "#include \"${h}\"\n#include \"${h}\"\n")
  # Rewrite only on change, so a reconfigure does not rebuild every check.
  if(EXISTS ${src})
    file(READ ${src} old)
  else()
    set(old "")
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${src} ${text})
  endif()
  list(APPEND _skyway_header_sources ${src})
endforeach()

add_library(skyway_header_check OBJECT EXCLUDE_FROM_ALL ${_skyway_header_sources})
# Each header alone: never batched with the others.
set_target_properties(skyway_header_check PROPERTIES UNITY_BUILD OFF)
target_include_directories(skyway_header_check PRIVATE
  ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/content)
target_compile_definitions(skyway_header_check PRIVATE
  SKYWAY_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
# Only the front end's work matters here: no optimisation, no debug info.
target_compile_options(skyway_header_check PRIVATE -O0 -g0)
target_link_libraries(skyway_header_check PRIVATE ${_skyway_libraries})
if(TARGET GTest::gtest)
  target_link_libraries(skyway_header_check PRIVATE GTest::gtest GTest::gmock)
endif()
add_custom_target(check_headers DEPENDS skyway_header_check)
