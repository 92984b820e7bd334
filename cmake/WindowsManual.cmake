# SPDX-License-Identifier: MIT
# Renders the manual pages as the HTML manual of the Windows programs:
#   cmake -DGROFF=groff -DMAN_DIR=man -DOUTPUT_DIR=manual -DVERSION=1.1.0
#         -DSCHEMAS=qvtools-check-1.schema.json,qvtools-dump-1.schema.json -P WindowsManual.cmake
# Each page is rendered with -rW1, which gives its examples for cmd.exe and
# PowerShell; references to the other pages become links, every page links
# back to index.html, and index.html lists the pages with the NAME lines they
# render, and the JSON Schemas that SCHEMAS names, which are installed beside
# the pages.
# groff's time stamp is dropped, so that a build gives the same bytes again.

set(pages qvcustom.1 qvpanel.1 qvcustom.5 qvpanel.5)
file(MAKE_DIRECTORY ${OUTPUT_DIR})
set(entries "")
foreach(page ${pages})
  execute_process(
    COMMAND ${GROFF} -man -Thtml -P-l -ww -rW1 ${MAN_DIR}/${page}
    OUTPUT_VARIABLE html
    ERROR_VARIABLE warnings
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff failed on ${page}: ${warnings}")
  endif()
  string(REGEX REPLACE "<!-- CreationDate: [^\n]*-->\n" "" html "${html}")
  # An example line longer than the window scrolls inside its block, so the
  # page itself never grows wider than the window.
  string(REPLACE "</style>" "       pre     { overflow-x: auto }\n</style>" html "${html}")
  # A section number means nothing on Windows: the links name the page.
  string(REGEX REPLACE "<b>(qvcustom|qvpanel)</b>\\(1\\)"
         "<a href=\"\\1.1.html\"><b>\\1</b> command</a>" html "${html}")
  string(REGEX REPLACE "<b>(qvcustom|qvpanel)</b>\\(5\\)"
         "<a href=\"\\1.5.html\"><b>\\1</b> file format</a>" html "${html}")
  string(REPLACE "<body>\n" "<body>\n<p><a href=\"index.html\">qvtools manual</a></p>\n"
         html "${html}")
  file(WRITE ${OUTPUT_DIR}/${page}.html "${html}")

  # The index entry: the page's own NAME paragraph as rendered,
  # "qvcustom - convert ...", which the source may choose by a condition.
  string(REGEX MATCH "<h2>NAME\n<a name=\"NAME\"></a>\n</h2>\n*<p[^>]*>([^<]*)</p>" name "${html}")
  if(name STREQUAL "")
    message(FATAL_ERROR "${page} renders no NAME paragraph")
  endif()
  string(REPLACE "\n" " " name "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^([a-z]+) - " "" summary "${name}")
  set(kind "command")
  if(page MATCHES "5$")
    set(kind "file format")
  endif()
  string(REGEX REPLACE "\\.[15]$" "" program "${page}")
  string(APPEND entries
         "<li><a href=\"${page}.html\"><b>${program}</b> ${kind}</a>: ${summary}</li>\n")
endforeach()

string(REPLACE "," ";" schemas "${SCHEMAS}")
set(schema_links "")
foreach(schema ${schemas})
  if(NOT schema_links STREQUAL "")
    string(APPEND schema_links ",\n")
  endif()
  string(APPEND schema_links "<a href=\"${schema}\">${schema}</a>")
endforeach()
if(schema_links STREQUAL "")
  message(FATAL_ERROR "WindowsManual.cmake needs SCHEMAS")
endif()

file(WRITE ${OUTPUT_DIR}/index.html "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"US-ASCII\">
<title>qvtools ${VERSION} manual</title>
</head>
<body>
<h1>qvtools ${VERSION} manual</h1>
<p>The programs, with the syntax of their command lines, every message and
the exit statuses (section 1), and the registry settings files they read,
with every key, constant and the binary layout (section 5):</p>
<ul>
${entries}</ul>
<p>Beside these pages, the JSON Schemas (draft 2020-12) of the documents
that <b style=\"white-space: nowrap\">--json</b> and
<b style=\"white-space: nowrap\">--check --json</b> write:
${schema_links}.</p>
<p>The folder above this manual holds the programs, <a href=\"../README.txt\">README.txt</a>
(the first commands in cmd.exe and PowerShell), <a href=\"../LICENSE.txt\">LICENSE.txt</a>
and the folder <a href=\"../examples/\">examples</a>.</p>
</body>
</html>
")
