# Writes the program's version header: the project version and, in a git checkout, the commit
# (with "-dirty" when tracked files differ from it). Run at every build with
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> -DVERSION=<x.y.z> -P VersionInfo.cmake
# The header is rewritten only when its text changes, so nothing rebuilds otherwise.
set(commit "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE failed)
  if(failed)
    set(commit "")
  endif()
  if(commit)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes ERROR_QUIET)
    if(changes)
      string(APPEND commit "-dirty")
    endif()
  endif()
endif()
set(text "#pragma once
// Generated at build time by cmake/VersionInfo.cmake.
namespace vitrel::build {
inline constexpr const char* kVersion = \"${VERSION}\";
/// The git commit of the build; empty outside a git checkout.
inline constexpr const char* kGitCommit = \"${commit}\";
}  // namespace vitrel::build
")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
