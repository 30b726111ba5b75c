# Unity builds: each target's sources compile in batches of up to 16 files, one compiler run a
# batch, so the heavy headers (the JSON library, Bullet, gtest) are parsed and their templates
# instantiated once a batch rather than once a file. A full build takes well under half the
# compiler time it takes file by file; configure with -DSKYWAY_UNITY=OFF to compile file by file
# (quicker while editing one file, and it shows a source that leans on its neighbours' includes).
#
# A batch is one translation unit, so files of one target that define the same name in their
# anonymous namespaces (a local `pi`, `to_vec`, a test's `fill`) cannot share one. These do and
# compile alone; giving their local helpers distinct names lets them join the batches again.
set(_skyway_unity_alone
  content/gen/flight/flight_test.cpp
  content/gen/levels/pieces.cpp
  content/gen/main_menu.cpp
  content/gen/mode1_cameras.cpp
  src/app/driver_physics.cpp
  src/frontend/main_menu_levels.cpp
  src/frontend/main_menu_manager.cpp
  src/level/game_manager_startup.cpp
  src/platform/physics/debug_draw.cpp
  src/platform/physics/physics_world.cpp
  src/platform/physics/rigidbody.cpp
  src/platform/render/mesh_aircraft.cpp
  src/platform/sound/synth_car.cpp
  src/platform/sound/synth_flight.cpp
  src/track/trigger_detector_korva_cars.cpp
  src/track/trigger_detector_set_pieces.cpp
  tests/ads/interstitial_rect_test.cpp
  tests/ads/loading_test.cpp
  tests/ads/wrappers_test.cpp
  tests/platform/adnet/secondary_test.cpp
  tests/platform/input/bindings_test.cpp
  tests/platform/prefs/storage_test.cpp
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
