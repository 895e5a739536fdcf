# Embedded Firebird 3 opens a database exclusively per process unless it runs as SuperClassic. We give the client
# library a root folder of our own whose firebird.conf says so, with links to the system's engine files. The
# program finds it beside the executable; the tests get it through the FIREBIRD variable.
set(OMBREXA_FIREBIRD_SYSTEM_ROOT "/usr/lib/x86_64-linux-gnu/firebird/3.0" CACHE PATH "Firebird 3 installation")
set(OMBREXA_FIREBIRD_ROOT "${CMAKE_BINARY_DIR}/firebird")
file(MAKE_DIRECTORY ${OMBREXA_FIREBIRD_ROOT})
file(WRITE ${OMBREXA_FIREBIRD_ROOT}/firebird.conf
  "ServerMode = SuperClassic\n")
foreach(entry plugins lib UDF firebird.msg plugins.conf)
  if(EXISTS ${OMBREXA_FIREBIRD_SYSTEM_ROOT}/${entry})
    file(CREATE_LINK ${OMBREXA_FIREBIRD_SYSTEM_ROOT}/${entry} ${OMBREXA_FIREBIRD_ROOT}/${entry} SYMBOLIC)
  endif()
endforeach()
# The engine will not load its character-set module through a symbolic link: every set but the built-in ones (UTF8,
# ASCII, NONE, OCTETS) would be "not installed", and a database or column in WIN1252 or ISO8859_1 unusable. The
# module is a copy, renewed when the system's changes; its configuration may stay a link. A build folder made before
# held the whole folder as a link, which goes first (the link only, never what it points to).
set(OMBREXA_FIREBIRD_INTL ${OMBREXA_FIREBIRD_ROOT}/intl)
if(IS_SYMLINK ${OMBREXA_FIREBIRD_INTL})
  file(REMOVE ${OMBREXA_FIREBIRD_INTL})
endif()
if(EXISTS ${OMBREXA_FIREBIRD_SYSTEM_ROOT}/intl/libfbintl.so)
  file(MAKE_DIRECTORY ${OMBREXA_FIREBIRD_INTL})
  configure_file(${OMBREXA_FIREBIRD_SYSTEM_ROOT}/intl/libfbintl.so ${OMBREXA_FIREBIRD_INTL}/libfbintl.so COPYONLY)
  file(CREATE_LINK ${OMBREXA_FIREBIRD_SYSTEM_ROOT}/intl/fbintl.conf ${OMBREXA_FIREBIRD_INTL}/fbintl.conf SYMBOLIC)
endif()
