# Embedded Firebird 3 opens a database exclusively per process unless it runs as SuperClassic. We give the client
# library a root folder of our own whose firebird.conf says so, with links to the system's engine files. The
# program finds it beside the executable; the tests get it through the FIREBIRD variable.
set(OMBREXA_FIREBIRD_SYSTEM_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0" CACHE PATH "Firebird 3 installation")
set(OMBREXA_FIREBIRD_ROOT "${CMAKE_BINARY_DIR}/firebird")
file(MAKE_DIRECTORY ${OMBREXA_FIREBIRD_ROOT})
file(WRITE ${OMBREXA_FIREBIRD_ROOT}/firebird.conf
  "ServerMode = SuperClassic\n")
foreach(entry plugins intl lib UDF firebird.msg plugins.conf)
  if(EXISTS ${OMBREXA_FIREBIRD_SYSTEM_ROOT}/${entry})
    file(CREATE_LINK ${OMBREXA_FIREBIRD_SYSTEM_ROOT}/${entry} ${OMBREXA_FIREBIRD_ROOT}/${entry} SYMBOLIC)
  endif()
endforeach()
