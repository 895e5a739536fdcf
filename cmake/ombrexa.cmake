# ombrexa_library(<target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A static library named after its folder, e.g. platform/core -> ombrexa_platform_core.
function(ombrexa_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# ombrexa_test(<name> SOURCES ... LIBS ...)
# One GoogleTest executable, registered with CTest as one test, run offscreen with the project's Firebird root. A run
# where a test skipped itself (GTEST_SKIP) and none failed ends with OMBREXA_SAIDA_TESTE_NAO_RODOU (tests/support/
# main_teste.cpp), which ctest lists among the tests that did not run.
set(OMBREXA_SAIDA_TESTE_NAO_RODOU 77)
function(ombrexa_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock ombrexa_test_main)
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD=${OMBREXA_FIREBIRD_ROOT};OMBREXA_SOURCE_DIR=${CMAKE_SOURCE_DIR};OMBREXA_SAMPLES_DIR=${CMAKE_SOURCE_DIR}/tests/fixtures/amostras;OMBREXA_SCHEMAS_DIR=${CMAKE_SOURCE_DIR}/tests/fixtures/esquemas"
    TIMEOUT 600 SKIP_RETURN_CODE ${OMBREXA_SAIDA_TESTE_NAO_RODOU})
endfunction()

# ombrexa_folder_library(<target> [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# The library of a folder from every .cpp/.h directly in it; nothing is built while the folder has no sources.
function(ombrexa_folder_library target)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;EXTRA_SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources AND NOT ARG_EXTRA_SOURCES)
    return()
  endif()
  # Project libraries that have no sources yet are left out, so folders can grow in any order.
  set(public "")
  foreach(lib IN LISTS ARG_PUBLIC_LIBS)
    if(NOT lib MATCHES "^ombrexa_" OR TARGET ${lib})
      list(APPEND public ${lib})
    endif()
  endforeach()
  ombrexa_library(${target} SOURCES ${sources} ${ARG_EXTRA_SOURCES}
    PUBLIC_LIBS ${public} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
endfunction()

# ombrexa_folder_tests(<name> LIBS ...)
# One test executable of every *_test.cpp (and helper .cpp/.h) directly in the folder; skipped while its
# libraries do not exist yet.
function(ombrexa_folder_tests name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  foreach(lib IN LISTS ARG_LIBS)
    if(NOT TARGET ${lib})
      return()
    endif()
  endforeach()
  ombrexa_test(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
endfunction()

# ombrexa_test_entries(<test> <name> <filter> [<name> <filter> ...])
# Runs parts of a slow test executable as ctest entries of their own, "<test>_<name>", each the tests its GoogleTest
# filter names, with the executable's environment and limit; they run beside each other under "ctest -j", so that
# each keeps a wide margin under its limit also on a busy machine. The executable's own entry takes every test that
# no filter's positive patterns name, new suites included. An entry that names only some tests of a suite leaves the
# rest of it, new tests included, to another entry that names the suite minus those ("Suite.*-Suite.Part*"). The
# entry "<test>_entradas" checks that every test of the executable falls in exactly one entry.
set(OMBREXA_CONFERE_ENTRADAS ${CMAKE_CURRENT_LIST_DIR}/confere_entradas.cmake)
function(ombrexa_test_entries test)
  if(NOT TEST ${test})
    return()
  endif()
  get_test_property(${test} ENVIRONMENT ambiente)
  get_test_property(${test} TIMEOUT limite)
  set(entradas ${ARGN})
  set(nomeados "")
  set(filtros "")
  while(entradas)
    list(POP_FRONT entradas nome filtro)
    add_test(NAME ${test}_${nome} COMMAND ${test} --gtest_filter=${filtro})
    set_tests_properties(${test}_${nome} PROPERTIES ENVIRONMENT "${ambiente}" TIMEOUT ${limite}
                         SKIP_RETURN_CODE ${OMBREXA_SAIDA_TESTE_NAO_RODOU})
    string(REGEX REPLACE "-.*" "" positivos "${filtro}")
    list(APPEND nomeados "${positivos}")
    list(APPEND filtros "${filtro}")
  endwhile()
  list(JOIN nomeados ":" nomeados)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${nomeados}")
  add_test(NAME ${test}_entradas
           COMMAND ${CMAKE_COMMAND} -DPROGRAMA=$<TARGET_FILE:${test}> -P ${OMBREXA_CONFERE_ENTRADAS} --
                   "-${nomeados}" ${filtros})
  set_tests_properties(${test}_entradas PROPERTIES ENVIRONMENT "${ambiente}" TIMEOUT 120)
endfunction()

# ombrexa_fuzz_target(<name> <source> <library>)
# A libFuzzer executable with address and undefined-behaviour checks over one project library (which brings its own
# dependencies); built only with -DOMBREXA_FUZZ=ON under Clang and once the library exists. Never part of the tests.
option(OMBREXA_FUZZ "Build the fuzz targets (needs Clang)" OFF)
function(ombrexa_fuzz_target name source library)
  if(NOT OMBREXA_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT TARGET ${library})
    return()
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${library})
endfunction()
