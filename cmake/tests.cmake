# Each folder tests/<part>/ becomes one GoogleTest program, test_<part>, linked with the module
# of that name (or with the whole program for tests/app). Tests run against the recording scene
# engine, except those of the scene engine itself.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS tests/support/*.cpp)
# The tests make their small modules with the tune composer's MOD writer.
add_library(testsupport STATIC ${SUPPORT_SOURCES} ${CMAKE_SOURCE_DIR}/tools/musicgen/ModWriter.cpp)
target_include_directories(testsupport PUBLIC tests src ${CMAKE_SOURCE_DIR}/tools)
# The tests make their JPEG fixtures with the tools' writer.
target_link_libraries(testsupport PUBLIC demo_twod tool_common PkgConfig::SNDFILE GTest::gtest GTest::gmock)
target_compile_definitions(testsupport PUBLIC
  DEMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  DEMO_BINARY_DIR="${CMAKE_BINARY_DIR}"
  DEMO_STAGE_DIR="${DEMO_STAGE_DIR}")

file(GLOB RECORDING_SOURCES CONFIGURE_DEPENDS tests/support/recording/*.cpp)
add_library(zylrecording STATIC ${RECORDING_SOURCES})
target_include_directories(zylrecording PUBLIC tests src)

# The environment of the tests (no dialogs, the dummy sound driver, no leak reports from SDL and
# Mesa) is set by scripts/test.sh and by the test support itself: gtest_discover_tests mangles
# list-valued properties.

file(GLOB TEST_DIRS LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*)
foreach(dir ${TEST_DIRS})
  get_filename_component(part ${dir} NAME)
  if(NOT IS_DIRECTORY ${dir} OR part STREQUAL "support")
    continue()
  endif()
  file(GLOB test_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT test_sources)
    continue()
  endif()
  add_executable(test_${part} ${test_sources})
  if(part STREQUAL "scene3d")
    target_link_libraries(test_${part} PRIVATE testsupport zylEngineFW )
    add_dependencies(test_${part} stage_models)   # the shipped scenes name the generated model
  elseif(part STREQUAL "checker")
    # the checker with the real scene engine's check, on the staged show and broken copies of it
    target_link_libraries(test_${part} PRIVATE testsupport demo_checker zylEngineFW )
    add_dependencies(test_${part} stage)
  elseif(part STREQUAL "app")
    # start-up order and shutdown, against the recording scene engine
    target_link_libraries(test_${part} PRIVATE testsupport demoapp zylrecording )
    add_dependencies(test_${part} stage)
  elseif(part STREQUAL "show")
    # the real program and the real scene engine, driven from outside through X11
    find_package(X11 REQUIRED)
    target_link_libraries(test_${part} PRIVATE testsupport demoapp zylEngineFW X11::X11 X11::Xtst )
    target_link_options(test_${part} PRIVATE -Wl,--no-as-needed)
    add_dependencies(test_${part} stage)
  elseif(part STREQUAL "slices")
    # the program's slices and joins, read back by the capture tests' reader
    target_sources(test_${part} PRIVATE ${CMAKE_SOURCE_DIR}/tests/capture/MediaReader.cpp)
    target_link_libraries(test_${part} PRIVATE testsupport demo_capture)
    add_dependencies(test_${part} stage)
  elseif(part STREQUAL "golden")
    # captures of the real program, compared with stored pictures
    target_link_libraries(test_${part} PRIVATE testsupport PNG::PNG)
    add_dependencies(test_${part} stage)
  else()
    # the module's own modules before the recording scene engine, which answers their zyl* calls
    set(part_deps "")
    foreach(d ${MODULE_DEPS_${part}})
      list(APPEND part_deps demo_${d})
    endforeach()
    target_link_libraries(test_${part} PRIVATE testsupport demo_${part} ${part_deps} zylrecording )
  endif()
  # The capture's tests read what it wrote with FFmpeg's libraries, linked (the capture opens them itself).
  if(part STREQUAL "capture" OR part STREQUAL "slices")
    target_link_libraries(test_${part} PRIVATE PkgConfig::FFMPEG)
  endif()
  # The whole-program tests drive a window by keyboard focus: no other window may open meanwhile.
  set(serial FALSE)
  if(part STREQUAL "show")
    set(serial TRUE)
  endif()
  gtest_discover_tests(test_${part}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES RUN_SERIAL ${serial}
    DISCOVERY_TIMEOUT 60)
endforeach()

# The text tests run the font-image tool, the 2D tests the packer and every tool's --help.
if(TARGET test_text AND TARGET fontgen)
  add_dependencies(test_text fontgen)
endif()
if(TARGET test_twod)
  add_dependencies(test_twod z2dpack imagegen fontgen scriptsum musicgen)
endif()
