# Unity builds: each target's sources compile in batches of up to 16 files, one compiler run a
# batch, so the heavy headers (the JSON library, Bullet, gtest) are parsed and their templates
# instantiated once a batch rather than once a file. A full build takes well under half the
# compiler time it takes file by file; configure with -DSKYWAY_UNITY=OFF to compile file by file
# (quicker while editing one file, and it shows a source that leans on its neighbours' includes).
#
# A batch is one translation unit, so files of one target that define the same name in their
# anonymous namespaces (a local `pi`, `to_vec`, a test's `fill`) cannot share one: give such
# helpers names of their own. A file that cannot share a batch is listed here and compiles alone
# (a path relative to the top of the tree, one a line); none needs to today.
set(_skyway_unity_alone
)

# Source file properties belong to a directory: set them in every directory of the build, since
# a source of one folder may be compiled into targets of another (the tests and benchmarks take
# some of the generator's sources).
function(_skyway_collect_dirs dir)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(dirs ${dir})
  foreach(d ${subdirs})
    _skyway_collect_dirs(${d})
    list(APPEND dirs ${_skyway_dirs})
  endforeach()
  set(_skyway_dirs ${dirs} PARENT_SCOPE)
endfunction()

function(skyway_unity_exclusions)
  _skyway_collect_dirs(${PROJECT_SOURCE_DIR})
  set(files "")
  foreach(f ${_skyway_unity_alone})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${f})
      message(FATAL_ERROR "cmake/unity.cmake names ${f}, which does not exist")
    endif()
    list(APPEND files ${PROJECT_SOURCE_DIR}/${f})
  endforeach()
  set_source_files_properties(${files} DIRECTORY ${_skyway_dirs}
    PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()
