# Shared build helpers. Every library target names its dependencies, so a
# wrong-way include fails to link.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

add_library(dravolk_options INTERFACE)
target_compile_options(dravolk_options INTERFACE -Wall -Wextra)
# g++ 12's optimiser reports false overlaps and overflows inside libstdc++'s own string and vector
# copies (-O2 and up); ASan/UBSan check the real thing at run time.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(dravolk_options INTERFACE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread
    -Wno-array-bounds)
endif()
target_include_directories(dravolk_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(dravolk_options INTERFACE
  DRAVOLK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  DRAVOLK_ASSETS_DIR="${PROJECT_SOURCE_DIR}/assets")
if(DRAVOLK_SANITIZE)
  target_compile_options(dravolk_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # With the sanitizers' instrumentation g++ 12 also reports libstdc++'s own std::regex states as maybe
  # uninitialised; ASan and UBSan check the real thing.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(dravolk_options INTERFACE -Wno-maybe-uninitialized)
  endif()
  target_link_options(dravolk_options INTERFACE -fsanitize=address,undefined)
endif()

# Fuzz builds instrument every library, so the fuzzers see the coverage of the code they drive.
if(DRAVOLK_FUZZ)
  # clang 14's function check cannot describe split coroutine frames, so every file with a coroutine
  # would fail to build with it.
  target_compile_options(dravolk_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize=function)
  target_link_options(dravolk_options INTERFACE -fsanitize=address,undefined -fno-sanitize=function)
endif()

# dravolk_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
function(dravolk_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC dravolk_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# dravolk_test(<target> SOURCES ... [DEPS ...])
# One gtest executable; its cases are discovered by ctest.
function(dravolk_test target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE dravolk_options ${ARG_DEPS} GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()

# Adds every listed subdirectory that exists, so layers can grow one folder at a time.
function(dravolk_subdirs)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# dravolk_glob_library(<target> DIR <dir> [DEPS ...] [EXCLUDE_DIRS ...]): a library of every .cpp
# under <dir> (subfolders included), so a kit namespace grows file by file. DEPS that do not exist
# (yet) are skipped.
function(dravolk_glob_library target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS;PRIVATE_DEPS;EXCLUDE_DIRS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  foreach(dir ${ARG_EXCLUDE_DIRS})
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${dir}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(deps)
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  dravolk_library(${target} SOURCES ${sources} DEPS ${deps} PRIVATE_DEPS ${ARG_PRIVATE_DEPS})
endfunction()

# dravolk_glob_test(<target> DIR <dir> [DEPS ...]): one gtest executable of every .cpp under <dir>.
function(dravolk_glob_test target)
  cmake_parse_arguments(ARG "" "DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(deps)
  foreach(dep ${ARG_DEPS})
    if(TARGET ${dep})
      list(APPEND deps ${dep})
    endif()
  endforeach()
  dravolk_test(${target} SOURCES ${sources} DEPS ${deps})
endfunction()

# Kit namespaces in layer order: each may use the ones before it, never the ones after.
set(DRAVOLK_KIT_LAYERS ZVCore ZVServer ZVGameSettings ZVLocalisation ZVAudio ZVHaptics ZVAnalytics ZVGDPR
  ZVAttribution ZVGameCore ZVUserInterface ZVRating ZVMarket ZVGameplay ZVAds ZVXPromo ZVCrossPromotion)
set(DRAVOLK_ENGINE_LIBS eng_core eng_routines eng_scenes eng_storage eng_net eng_codec eng_events
  eng_device eng_render eng_ui eng_animation eng_camera eng_timeline eng_audio eng_physics eng_sdk)

function(dravolk_kit_target_name ns out)
  string(REGEX REPLACE "^ZV" "" name ${ns})
  string(TOLOWER ${name} name)
  set(${out} zv_${name} PARENT_SCOPE)
endfunction()
