# ombrexa_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library named after its folder, e.g. platform/core -> ombrexa_platform_core.
function(ombrexa_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# ombrexa_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable, registered with CTest as one test, run offscreen with the project's Firebird root.
function(ombrexa_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD=${OMBREXA_FIREBIRD_ROOT};OMBREXA_SOURCE_DIR=${CMAKE_SOURCE_DIR};OMBREXA_SAMPLES_DIR=${CMAKE_SOURCE_DIR}/../shared/samples"
    TIMEOUT 600)
endfunction()
