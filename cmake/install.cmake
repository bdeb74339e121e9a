# What `cmake --install` puts where.
#
#   Linux and the like (under CMAKE_INSTALL_PREFIX):
#     bin/ftsdegrade
#     share/man/man1/ftsdegrade.1
#     share/doc/ftsdegrade/README.md, LICENSE, CHANGELOG.md
#   Windows (the MinGW cross build; the layout of the ZIP package):
#     ftsdegrade.exe, README.md, LICENSE, CHANGELOG.md side by side
#
# Only the tool is installed: the internal static libraries, the example
# generator, the tests and the benchmarks are not.
include(GNUInstallDirs)

set(FTSD_DOCUMENTS
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

if(WIN32)
  set(FTSD_INSTALL_BIN_DIR .)
  set(FTSD_INSTALL_DOC_DIR .)
else()
  set(FTSD_INSTALL_BIN_DIR ${CMAKE_INSTALL_BINDIR})
  set(FTSD_INSTALL_DOC_DIR ${CMAKE_INSTALL_DOCDIR})
endif()

if(TARGET ftsdegrade)
  install(TARGETS ftsdegrade RUNTIME DESTINATION ${FTSD_INSTALL_BIN_DIR})
endif()
install(FILES ${FTSD_DOCUMENTS} DESTINATION ${FTSD_INSTALL_DOC_DIR})
if(NOT WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/ftsdegrade.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
