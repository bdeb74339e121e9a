# What `cmake --install` puts where.
#
#   Linux and the like (under CMAKE_INSTALL_PREFIX):
#     bin/ftsdegrade
#     bin/ftsdegrade-serve (when built: the page's program)
#     share/man/man1/ftsdegrade.1.gz
#     share/doc/ftsdegrade/README.md, LICENSE, CHANGELOG.md, copyright
#     share/bash-completion/completions/ftsdegrade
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
# The page's program, which `ftsdegrade serve` finds beside the tool.
if(TARGET ftsdegrade-serve)
  install(TARGETS ftsdegrade-serve RUNTIME DESTINATION ${FTSD_INSTALL_BIN_DIR})
endif()
install(FILES ${FTSD_DOCUMENTS} DESTINATION ${FTSD_INSTALL_DOC_DIR})
if(NOT WIN32)
  # The manual page compressed, as Debian's policy asks (man reads it so
  # everywhere); the copyright file beside the documents; bash completion
  # where bash-completion finds it by the command's name.
  find_program(FTSD_GZIP gzip)
  if(FTSD_GZIP)
    set(FTSD_MAN_GZ ${CMAKE_BINARY_DIR}/ftsdegrade.1.gz)
    add_custom_command(OUTPUT ${FTSD_MAN_GZ}
                       COMMAND ${FTSD_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/docs/ftsdegrade.1 > ${FTSD_MAN_GZ}
                       DEPENDS ${PROJECT_SOURCE_DIR}/docs/ftsdegrade.1 VERBATIM)
    add_custom_target(ftsd_manual_page ALL DEPENDS ${FTSD_MAN_GZ})
    install(FILES ${FTSD_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    # Debian's packages carry their own change log beside the upstream one.
    set(FTSD_DEB_CHANGELOG ${CMAKE_BINARY_DIR}/changelog.Debian)
    file(WRITE ${FTSD_DEB_CHANGELOG}
         "ftsdegrade (${PROJECT_VERSION}-1) unstable; urgency=medium\n\n"
         "  * Packaged from the release; the changes are listed in CHANGELOG.md.\n\n"
         " -- The ftsdegrade developers <ftsdegrade@example.org>  Wed, 16 Dec 2026 12:00:00 +0000\n")
    add_custom_command(OUTPUT ${FTSD_DEB_CHANGELOG}.gz
                       COMMAND ${FTSD_GZIP} -9 -n -c ${FTSD_DEB_CHANGELOG} > ${FTSD_DEB_CHANGELOG}.gz
                       DEPENDS ${FTSD_DEB_CHANGELOG} VERBATIM)
    add_custom_target(ftsd_deb_changelog ALL DEPENDS ${FTSD_DEB_CHANGELOG}.gz)
    install(FILES ${FTSD_DEB_CHANGELOG}.gz DESTINATION ${FTSD_INSTALL_DOC_DIR})
  else()
    install(FILES ${PROJECT_SOURCE_DIR}/docs/ftsdegrade.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/docs/copyright DESTINATION ${FTSD_INSTALL_DOC_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/completion/ftsdegrade.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ftsdegrade)
endif()
