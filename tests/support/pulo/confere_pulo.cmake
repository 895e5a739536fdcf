# How a test executable's run ends (tests/support/main_teste.cpp), as ctest reads it: 0 when every test passed, the
# status ctest lists as "not run" (SKIP_RETURN_CODE) when a test skipped itself and none failed, and a failure when
# any failed, skipped tests or not.
cmake_minimum_required(VERSION 3.25)

set(casos "Pulo.Passa|0" "Pulo.Pula|${NAO_RODOU}" "Pulo.Passa:Pulo.Pula|${NAO_RODOU}" "Pulo.Pula:Pulo.Falha|1"
          "Pulo.Falha|1")
set(problemas "")
foreach(caso IN LISTS casos)
  string(REPLACE "|" ";" partes "${caso}")
  list(GET partes 0 filtro)
  list(GET partes 1 esperado)
  execute_process(COMMAND ${PROGRAMA} --gtest_filter=${filtro} RESULT_VARIABLE resultado OUTPUT_QUIET ERROR_QUIET)
  if(NOT resultado STREQUAL esperado)
    string(APPEND problemas "\n  ${filtro}: terminou com ${resultado}, esperado ${esperado}")
  endif()
endforeach()
if(problemas)
  message(FATAL_ERROR "O main dos testes não diz como a execução terminou:${problemas}")
endif()
