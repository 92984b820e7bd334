# SPDX-License-Identifier: MIT
# What `cmake --install` puts where, and the package that cpack builds from
# it: a zip and an MSI for Windows (`cpack --preset windows`), a Debian
# package for Linux (`cpack --preset release`).

# The manual pages, in the build's man folder: the section 1 pages of both
# tools are written from one text, man/tool.1.in, with the tool's name, the
# other tool's and the register P (1 for qvpanel); the section 5 pages are
# copied.
foreach(tool IN ITEMS qvcustom qvpanel)
  set(QV_TOOL ${tool})
  string(TOUPPER ${tool} QV_TOOL_TITLE)
  if(tool STREQUAL "qvcustom")
    set(QV_OTHER qvpanel)
    set(QV_PANEL 0)
  else()
    set(QV_OTHER qvcustom)
    set(QV_PANEL 1)
  endif()
  configure_file(man/tool.1.in ${PROJECT_BINARY_DIR}/man/${tool}.1 @ONLY)
  configure_file(man/${tool}.5 ${PROJECT_BINARY_DIR}/man/${tool}.5 COPYONLY)
endforeach()

# The JSON Schemas of the documents of --json, which go beside the manual:
# with the HTML manual on Windows, with the other documents in the Debian
# package. They are installed byte for byte, as a validator reads them.
file(GLOB QV_SCHEMAS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/schemas/*.schema.json)

set(CPACK_PACKAGE_NAME qvtools)
set(CPACK_PACKAGE_VENDOR "The qvtools authors")
set(CPACK_PACKAGE_CONTACT "qvtools maintainers <maintainers@qvtools.example.org>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # Unzip and run, or install with the MSI that is built from the zip: the
  # programs, the manual as HTML with the schemas, and the examples and the
  # documents for Windows with CR LF line ends, which every Notepad shows as
  # lines (the developer README stays in the tree).
  find_program(QV_GROFF groff REQUIRED)
  set(QV_MANUAL ${PROJECT_BINARY_DIR}/manual/index.html)
  foreach(page qvcustom.1 qvpanel.1 qvcustom.5 qvpanel.5)
    list(APPEND QV_MANUAL ${PROJECT_BINARY_DIR}/manual/${page}.html)
  endforeach()
  # The index links the schemas: their names go as one argument, by commas.
  set(schema_names "")
  foreach(schema ${QV_SCHEMAS})
    get_filename_component(name ${schema} NAME)
    string(APPEND schema_names ",${name}")
  endforeach()
  string(SUBSTRING "${schema_names}" 1 -1 schema_names)
  add_custom_command(
    OUTPUT ${QV_MANUAL}
    COMMAND ${CMAKE_COMMAND} -DGROFF=${QV_GROFF} -DMAN_DIR=${PROJECT_BINARY_DIR}/man
            -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/manual -DVERSION=${PROJECT_VERSION}
            -DSCHEMAS=${schema_names}
            -P ${PROJECT_SOURCE_DIR}/cmake/WindowsManual.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/WindowsManual.cmake
            ${PROJECT_BINARY_DIR}/man/qvcustom.1 ${PROJECT_BINARY_DIR}/man/qvpanel.1
            ${PROJECT_BINARY_DIR}/man/qvcustom.5 ${PROJECT_BINARY_DIR}/man/qvpanel.5
    VERBATIM)
  add_custom_target(qv_manual_pages ALL DEPENDS ${QV_MANUAL})
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  # The examples are copied byte for byte but for the line ends (a
  # configured copy would take their text for variables).
  file(GLOB QV_EXAMPLES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*)
  set(QV_CRLF_EXAMPLES)
  foreach(example ${QV_EXAMPLES})
    get_filename_component(name ${example} NAME)
    file(READ ${example} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${PROJECT_BINARY_DIR}/examples/${name} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${example})
    list(APPEND QV_CRLF_EXAMPLES ${PROJECT_BINARY_DIR}/examples/${name})
  endforeach()
  install(TARGETS qvcustom qvpanel RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
  install(FILES ${QV_MANUAL} ${QV_SCHEMAS} DESTINATION manual)
  install(FILES ${QV_CRLF_EXAMPLES} DESTINATION examples)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME qvtools-${PROJECT_VERSION}-win64)
  set(CPACK_QV_INSTALLER_TEMPLATE ${PROJECT_SOURCE_DIR}/cmake/qvtools.wxs.in)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/WindowsInstaller.cmake)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)

# Manual pages and the Debian changelog are installed compressed, without a
# name or time stamp in the gzip header so that builds are reproducible.
set(QV_GZIPPED)
function(qv_gzip source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND gzip -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  set(QV_GZIPPED ${QV_GZIPPED} ${output} PARENT_SCOPE)
endfunction()

foreach(page qvcustom.1 qvpanel.1 qvcustom.5 qvpanel.5)
  qv_gzip(${PROJECT_BINARY_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
qv_gzip(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
        ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man ${PROJECT_BINARY_DIR}/packaging)
add_custom_target(qv_gzipped ALL DEPENDS ${QV_GZIPPED})

install(TARGETS qvcustom qvpanel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/qvcustom.1.gz ${PROJECT_BINARY_DIR}/man/qvpanel.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/qvcustom.5.gz ${PROJECT_BINARY_DIR}/man/qvpanel.5.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES README.md ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
              packaging/debian/copyright ${QV_SCHEMAS}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converters for QV display mode and panel customization files")
# The body of the description under the summary, as `apt show` prints it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "qvcustom and qvpanel convert, in both directions, between registry settings
files, the plain text in which integrators describe custom display modes and
flat panels for the QV display driver, and the packed binary customization
files that the driver loads. A compile also writes the driver's installation
INF beside the binary file; a binary file dumps to text that compiles back to
the same bytes.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
