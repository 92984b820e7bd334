# SPDX-License-Identifier: MIT
# Writes the C++ rows of the published timing tables from their data files:
#   cmake -DDMT=dmt.tsv -DCTA=cta861.tsv -DOUT=published_timings.inc -P PublishedTimings.cmake
# The data files are the source; the rows follow them column for column,
# and tests/published_timings_test.cc reads the files again to prove it.
# A script of CMake's own runs on the build machine of a cross build too.

# "59.94" as the whole number of millihertz, 59940.
function(qv_millihertz text out)
  if(NOT text MATCHES "^([0-9]+)(\\.([0-9]+))?$")
    message(FATAL_ERROR "rate '${text}' is not a decimal number")
  endif()
  set(whole ${CMAKE_MATCH_1})
  set(fraction "${CMAKE_MATCH_3}000")
  string(SUBSTRING "${fraction}" 0 3 fraction)
  math(EXPR value "${whole} * 1000 + 1${fraction} - 1000")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

# "-" stands for none: 0.
function(qv_code text out)
  if(text STREQUAL "-")
    set(${out} 0 PARENT_SCOPE)
  else()
    set(${out} ${text} PARENT_SCOPE)
  endif()
endfunction()

function(qv_negative sign out)
  if(sign STREQUAL "-")
    set(${out} true PARENT_SCOPE)
  elseif(sign STREQUAL "+")
    set(${out} false PARENT_SCOPE)
  else()
    message(FATAL_ERROR "polarity '${sign}' is neither + nor -")
  endif()
endfunction()

function(qv_interlaced scan out)
  if(scan STREQUAL "i")
    set(${out} true PARENT_SCOPE)
  elseif(scan STREQUAL "p")
    set(${out} false PARENT_SCOPE)
  else()
    message(FATAL_ERROR "scan '${scan}' is neither p nor i")
  endif()
endfunction()

set(qv_blanking_none kNone)
set(qv_blanking_cvt-rb kCvtRb)
set(qv_blanking_cvt-rb2 kCvtRb2)

# The rows of one file, its header line checked against `header`.
function(qv_rows file header table out)
  file(STRINGS ${file} lines)
  list(POP_FRONT lines first)
  if(NOT first STREQUAL header)
    message(FATAL_ERROR "${file}: the header is not the one this script reads")
  endif()
  set(text "")
  foreach(line IN LISTS lines)
    string(REPLACE "\t" ";" f "${line}")
    if(table STREQUAL "dmt")
      list(GET f 0 id)
      list(GET f 1 std)
      list(GET f 2 cvt)
      list(GET f 3 blanking)
      list(SUBLIST f 4 16 t)
      set(note "-")
      set(kind kDmt)
      if(NOT DEFINED qv_blanking_${blanking})
        message(FATAL_ERROR "DMT ${id}: blanking '${blanking}' is not known")
      endif()
      set(blanking ${qv_blanking_${blanking}})
    else()
      list(GET f 0 id)
      set(std "-")
      set(cvt "-")
      set(blanking kNone)
      list(SUBLIST f 1 16 t)
      list(GET f 17 note)
      set(kind kCta)
    endif()
    list(LENGTH t n)
    if(NOT n EQUAL 16)
      message(FATAL_ERROR "${file}: a row of ${table} ${id} lacks columns")
    endif()
    list(GET t 0 hactive)
    list(GET t 1 vactive)
    list(GET t 2 rate)
    list(GET t 3 aspect)
    list(GET t 4 clock)
    list(GET t 5 scan)
    list(GET t 6 hfront)
    list(GET t 7 hsync)
    list(GET t 8 hback)
    list(GET t 9 hpol)
    list(GET t 10 vfront)
    list(GET t 11 vsync)
    list(GET t 12 vback)
    list(GET t 13 vpol)
    list(GET t 14 hborder)
    list(GET t 15 vborder)
    qv_millihertz(${rate} millihertz)
    qv_code(${std} std)
    qv_code(${cvt} cvt)
    qv_negative(${hpol} hneg)
    qv_negative(${vpol} vneg)
    qv_interlaced(${scan} interlaced)
    if(note STREQUAL "-")
      set(note "")
    endif()
    string(APPEND text
      "    {PublishedTable::${kind}, ${id}, ${std}, ${cvt}, Blanking::${blanking}, ${hactive}, "
      "${vactive}, ${millihertz}, \"${aspect}\", ${clock}, ${interlaced}, ${hfront}, ${hsync}, "
      "${hback}, ${hneg}, ${vfront}, ${vsync}, ${vback}, ${vneg}, ${hborder}, ${vborder}, "
      "\"${note}\"},\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(JOIN "\t" dmt_header dmt_id std_code cvt_code blanking hactive vactive rate aspect
       clock_khz scan hfront hsync hback hpol vfront vsync vback vpol hborder vborder)
string(JOIN "\t" cta_header vic hactive vactive rate aspect clock_khz scan hfront hsync hback
       hpol vfront vsync vback vpol hborder vborder note)
qv_rows(${DMT} "${dmt_header}" dmt dmt_rows)
qv_rows(${CTA} "${cta_header}" cta cta_rows)

set(content "// Made from core/timings/dmt.tsv and core/timings/cta861.tsv by
// cmake/PublishedTimings.cmake when the project is built. Do not edit.
inline constexpr PublishedTiming kDmtRows[] = {
${dmt_rows}};
inline constexpr PublishedTiming kCtaRows[] = {
${cta_rows}};
")
# Written only when it changes, so that a build after touching the script
# alone compiles nothing.
file(CONFIGURE OUTPUT ${OUT} CONTENT "${content}" @ONLY)
