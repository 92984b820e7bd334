# SPDX-License-Identifier: MIT
# Builds the Windows installer from the Windows zip, so that both hold the
# same files. CPack runs it after the zip (CPACK_POST_BUILD_SCRIPTS) and
# writes qvtools-VERSION-win64.msi beside it; CI also runs it by hand to
# build a package of another version number:
#   cmake -DZIP=qvtools-1.1.0-win64.zip -DVERSION=1.0.0 -DOUTPUT=old.msi
#         -DTEMPLATE=cmake/qvtools.wxs.in -P cmake/WindowsInstaller.cmake
# It needs wixl, msibuild and msiinfo (Debian's wixl and msitools).

if(CPACK_PACKAGE_FILES)
  list(FILTER CPACK_PACKAGE_FILES INCLUDE REGEX "\\.zip$")
  set(ZIP ${CPACK_PACKAGE_FILES})
  set(VERSION ${CPACK_PACKAGE_VERSION})
  set(TEMPLATE ${CPACK_QV_INSTALLER_TEMPLATE})
  get_filename_component(name ${ZIP} NAME_WLE)
  set(OUTPUT ${CPACK_PACKAGE_DIRECTORY}/${name}.msi)
endif()
foreach(variable ZIP VERSION OUTPUT TEMPLATE)
  if(NOT ${variable})
    message(FATAL_ERROR "WindowsInstaller.cmake needs ${variable}")
  endif()
endforeach()
find_program(WIXL wixl REQUIRED)
find_program(MSIBUILD msibuild REQUIRED)
find_program(MSIINFO msiinfo REQUIRED)

# Runs a command and stops at its first complaint: wixl exits with 0 after
# warnings about what it ignores.
function(run)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${root}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
    message(FATAL_ERROR "${ARGV0} failed (${status}): ${out}${err}")
  endif()
endfunction()

get_filename_component(OUTPUT ${OUTPUT} ABSOLUTE)
get_filename_component(ZIP ${ZIP} ABSOLUTE)
get_filename_component(TEMPLATE ${TEMPLATE} ABSOLUTE)
set(work ${OUTPUT}.files)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${ZIP} WORKING_DIRECTORY ${work}
                RESULT_VARIABLE status)
file(GLOB root LIST_DIRECTORIES true ${work}/*)
if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()

# One component for each file, marked 64-bit (wixl wants that on each); a
# file in a subfolder has the folder's name in front of its id. wixl takes
# Source paths from the folder it runs in: the unpacked zip.
set(COMPONENTS "")
set(REFERENCES "")
function(add_files folder indent)
  file(GLOB entries RELATIVE ${root}/${folder} LIST_DIRECTORIES true ${root}/${folder}/*)
  list(SORT entries)
  foreach(entry ${entries})
    if(folder STREQUAL "")
      set(path ${entry})
      set(id ${entry})
    else()
      set(path ${folder}/${entry})
      set(id ${folder}_${entry})
    endif()
    string(REGEX REPLACE "[^A-Za-z0-9_.]" "_" id "${id}")
    if(IS_DIRECTORY ${root}/${path})
      if(NOT folder STREQUAL "")
        message(FATAL_ERROR "no folders within folders: ${path}")
      endif()
      string(APPEND COMPONENTS "${indent}<Directory Id=\"dir_${id}\" Name=\"${entry}\">\n")
      add_files(${entry} "${indent}  ")
      string(APPEND COMPONENTS "${indent}</Directory>\n")
    else()
      string(APPEND COMPONENTS
             "${indent}<Component Id=\"${id}\" Guid=\"*\" Win64=\"yes\">\n"
             "${indent}  <File Id=\"${id}\" Source=\"${path}\" KeyPath=\"yes\"/>\n"
             "${indent}</Component>\n")
      string(APPEND REFERENCES "      <ComponentRef Id=\"${id}\"/>\n")
    endif()
  endforeach()
  set(COMPONENTS ${COMPONENTS} PARENT_SCOPE)
  set(REFERENCES ${REFERENCES} PARENT_SCOPE)
endfunction()
add_files("" "          ")
# The icon of the Apps entry (packaging/windows/make_icon.py makes it),
# beside the unpacked files, as wixl takes no whole path.
file(COPY ${CMAKE_CURRENT_LIST_DIR}/../packaging/windows/qvtools.ico DESTINATION ${work})
set(ICON ../qvtools.ico)
configure_file(${TEMPLATE} ${work}/qvtools.wxs @ONLY)

file(REMOVE ${OUTPUT})
run(${WIXL} --arch x64 -o ${OUTPUT} ${work}/qvtools.wxs)

# MajorUpgrade writes an Upgrade row for the versions below this one; its
# attributes (1, migrate the features) are part of the row's key, so the
# table is written again with 513, which adds the maximum itself: a package
# of the same version then replaces the one installed.
execute_process(COMMAND ${MSIINFO} export ${OUTPUT} Upgrade OUTPUT_VARIABLE upgrade
                RESULT_VARIABLE status)
string(REPLACE "." "\\." version "${VERSION}")
set(older "\t${version}\t\t1\t\tWIX_UPGRADE_DETECTED(\r?\n)")
if(NOT status EQUAL 0 OR NOT upgrade MATCHES "${older}")
  message(FATAL_ERROR "no Upgrade row for the versions below ${VERSION}:\n${upgrade}")
endif()
string(REGEX REPLACE "${older}" "\t${VERSION}\t\t513\t\tWIX_UPGRADE_DETECTED\\1" upgrade
       "${upgrade}")
file(WRITE ${work}/Upgrade.idt "${upgrade}")
run(${MSIBUILD} ${OUTPUT} -i ${work}/Upgrade.idt)

# wixl 0.101 has no Environment element: the PATH entry is added to the
# database here, as a table of one row and the two actions that apply it.
# "=-*PATH" sets the system variable and takes the entry out again on
# removal; ";[~]" puts the folder in front of what PATH holds (WiX's
# Part="first"), and removal takes out the folder with its ";". The folder
# goes in front because that is the form every installer takes out whole:
# Wine's msiexec takes an appended "[~];[INSTALLDIR]" out without its ";",
# which leaves an empty entry, and an upgrade (the older product removed,
# then this one added) one in the middle of PATH, where Wine's cmd stops
# its search. In front, the folder holds only the two programs, whose names
# no program of the system has.
file(WRITE ${work}/Environment.idt
     "Environment\tName\tValue\tComponent_\n"
     "s72\tl255\tL255\ts72\n"
     "Environment\tEnvironment\n"
     "PATH\t=-*PATH\t[INSTALLDIR];[~]\tqvcustom.exe\n")
run(${MSIBUILD} ${OUTPUT} -i ${work}/Environment.idt
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveEnvironmentStrings', 3300)"
  -q "INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteEnvironmentStrings', 5200)")
file(REMOVE_RECURSE ${work})
message(STATUS "Windows installer ${OUTPUT} generated.")
