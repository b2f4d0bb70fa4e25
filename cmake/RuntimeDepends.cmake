# The Debian packages the display loads at run time, found from the code rather than from
# memory, checked against the package's declared dependencies:
#
#   - QML modules: Qt's qmlimportscanner over the QML module (it follows the imports of Qt's
#     own modules too), plus the modules Qt's plugins load by name at run time, which no
#     import names (the non-native dialogs of QtQuick.Dialogs);
#   - image format and platform plugins: the ones the program's self-check reports for the
#     formats its picture requests accept and for the platforms it runs on.
#
# Each module's qmldir and each plugin file is mapped to its package with `dpkg -S`. Fails
# with the missing packages named when one is not among DEPENDS.
#
#   cmake -DSCANNER=qmlimportscanner -DQML_ROOT=src/ui -DQT_QML_DIR=/usr/lib/.../qt6/qml
#         -DPROGRAM=build/release/src/vitrel-display -DDEPENDS="pkg1|pkg2|..."
#         -P cmake/RuntimeDepends.cmake
#
# A plugin that comes with a library the program links (the X11 platform plugin comes with
# libqt6gui6) needs no entry of its own: dpkg-shlibdeps adds that package.

cmake_minimum_required(VERSION 3.25)

foreach(var SCANNER QML_ROOT QT_QML_DIR PROGRAM DEPENDS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RuntimeDepends: ${var} is not set")
  endif()
endforeach()
string(REPLACE "|" ";" declared "${DEPENDS}")

# Modules that Qt loads by name from a plugin: `module` → the module it loads.
set(runtime_loaded_QtQuick.Dialogs QtQuick.Dialogs.quickimpl)
# Styles of other systems that QtQuick.Controls names but never loads on Linux.
set(foreign_modules QtQuick.Controls.Windows QtQuick.Controls.macOS QtQuick.Controls.iOS)

function(scan out_names out_paths)
  execute_process(COMMAND ${SCANNER} ${ARGN} -importPath ${QT_QML_DIR}
                  OUTPUT_VARIABLE json RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "RuntimeDepends: qmlimportscanner failed: ${errors}")
  endif()
  string(JSON count LENGTH "${json}")
  set(names)
  set(paths)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON type ERROR_VARIABLE none GET "${json}" ${i} type)
      if(NOT type STREQUAL "module")
        continue()
      endif()
      string(JSON name GET "${json}" ${i} name)
      string(JSON path ERROR_VARIABLE none GET "${json}" ${i} path)
      if(NOT path OR path MATCHES "-NOTFOUND$")
        set(path "")
      endif()
      list(APPEND names "${name}")
      list(APPEND paths "${name}=${path}")
    endforeach()
  endif()
  set(${out_names} ${names} PARENT_SCOPE)
  set(${out_paths} ${paths} PARENT_SCOPE)
endfunction()

function(package_of file out)
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE ":.*$" "" owner "${owner}")  # "pkg:amd64: /path" or "pkg: /path"
  set(${out} ${owner} PARENT_SCOPE)
endfunction()

# The packages of the libraries the program links (what dpkg-shlibdeps adds).
set(linked)
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE ldd_text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "RuntimeDepends: ldd ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "=> (/[^ ]+)" libraries "${ldd_text}")
foreach(library ${libraries})
  string(REGEX REPLACE "^=> " "" library "${library}")
  get_filename_component(real ${library} REALPATH)
  # dpkg knows a library by the path its package installed (/usr/lib or /lib, link or file).
  set(package "")
  foreach(candidate ${library} ${real})
    string(REGEX REPLACE "^/usr/lib/" "/lib/" short "${candidate}")
    string(REGEX REPLACE "^/lib/" "/usr/lib/" long "${candidate}")
    foreach(path ${candidate} ${short} ${long})
      if(NOT package)
        package_of(${path} package)
      endif()
    endforeach()
  endforeach()
  if(package)
    list(APPEND linked ${package})
  endif()
endforeach()
list(REMOVE_DUPLICATES linked)

# QML modules.
scan(names module_paths -rootPath ${QML_ROOT})
set(seen ${names})
set(queue ${names})
while(queue)
  list(POP_FRONT queue module)
  if(DEFINED runtime_loaded_${module})
    foreach(extra ${runtime_loaded_${module}})
      string(REPLACE "." "/" folder "${extra}")
      file(GLOB extra_files ${QT_QML_DIR}/${folder}/*.qml ${QT_QML_DIR}/${folder}/qml/*.qml)
      set(extra_names)
      if(extra_files)
        scan(extra_names extra_paths -qmlFiles ${extra_files})
        list(APPEND module_paths ${extra_paths})
      endif()
      if(EXISTS ${QT_QML_DIR}/${folder}/qmldir)
        list(APPEND module_paths "${extra}=${QT_QML_DIR}/${folder}")
        list(APPEND extra_names ${extra})
      endif()
      foreach(name ${extra_names})
        if(NOT name IN_LIST seen)
          list(APPEND seen ${name})
          list(APPEND queue ${name})
        endif()
      endforeach()
    endforeach()
  endif()
endwhile()

set(needed)        # "package (why)"
set(unknown)       # things without a package here
list(REMOVE_DUPLICATES module_paths)
foreach(entry ${module_paths})
  string(REGEX REPLACE "=.*$" "" name "${entry}")
  string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
  if(name MATCHES "^Vitrel\\." OR name IN_LIST foreign_modules)
    continue()  # compiled into the program / never loaded here
  endif()
  if(NOT path)
    # Not installed on this machine: Debian names a QML module's package after the module.
    string(TOLOWER "qml6-module-${name}" guess)
    string(REPLACE "." "-" guess "${guess}")
    list(APPEND unknown "QML module ${name} is not installed here (Debian package ${guess}?)")
    continue()
  endif()
  package_of(${path}/qmldir package)
  if(NOT package)
    list(APPEND unknown "QML module ${name} (${path}) belongs to no package")
    continue()
  endif()
  list(APPEND needed "${package}|QML module ${name}")
endforeach()

# Plugins, as the self-check finds them (lines "ok    image format webp (/path/libqwebp.so)").
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --self-check
                OUTPUT_VARIABLE report ERROR_QUIET RESULT_VARIABLE self_check_status)
string(REPLACE "\n" ";" report_lines "${report}")
set(plugin_lines 0)
foreach(line ${report_lines})
  if(line MATCHES "^(ok|FAIL) +((image format|platform plugin) [^ :(]+)(.*)$")
    set(part "${CMAKE_MATCH_2}")
    math(EXPR plugin_lines "${plugin_lines} + 1")
    if(CMAKE_MATCH_1 STREQUAL "FAIL")
      list(APPEND unknown "${part}: no plugin on this machine (${CMAKE_MATCH_4})")
    elseif(CMAKE_MATCH_4 MATCHES "\\((/[^)]+\\.so)\\)")
      package_of(${CMAKE_MATCH_1} package)
      if(package)
        list(APPEND needed "${package}|${part}")
      else()
        list(APPEND unknown "${part} (${CMAKE_MATCH_1}) belongs to no package")
      endif()
    endif()
  endif()
endforeach()
if(plugin_lines EQUAL 0)
  list(APPEND unknown "the self-check of ${PROGRAM} named no plugins (status ${self_check_status})")
endif()

set(missing)
set(packages)
foreach(entry ${needed})
  string(REGEX REPLACE "\\|.*$" "" package "${entry}")
  string(REGEX REPLACE "^[^|]*\\|" "" why "${entry}")
  list(APPEND packages ${package})
  if(NOT package IN_LIST declared AND NOT package IN_LIST linked)
    list(APPEND missing "${package} (${why})")
  endif()
endforeach()
list(REMOVE_DUPLICATES packages)
list(REMOVE_DUPLICATES missing)
list(SORT packages)
string(REPLACE ";" ", " shown "${packages}")
message(STATUS "Run-time packages found from the code: ${shown}")
if(missing OR unknown)
  string(REPLACE ";" "\n  " missing_text "${missing}")
  string(REPLACE ";" "\n  " unknown_text "${unknown}")
  set(text "")
  if(missing)
    string(APPEND text "needed at run time but not in the package's depends "
           "(VITREL_PACKAGE_RUNTIME_DEPENDS in cmake/Packaging.cmake):\n  ${missing_text}\n")
  endif()
  if(unknown)
    string(APPEND text "not found on this machine (install it, see scripts/setup.sh):\n  ${unknown_text}\n")
  endif()
  message(FATAL_ERROR "RuntimeDepends: ${text}")
endif()
