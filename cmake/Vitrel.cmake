# Shared build settings and the two helpers every folder uses:
#   vitrel_module(<target> DEPS ...)   one static library from the *.cpp/*.h of the current folder
#   vitrel_test(<target> SOURCES ... LIBS ... [LABEL unit|integration|ui] [TIMEOUT s])

add_library(vitrel_base INTERFACE)
target_compile_features(vitrel_base INTERFACE cxx_std_20)
target_include_directories(vitrel_base INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(vitrel_base INTERFACE nlohmann_json::nlohmann_json Boost::headers Qt6::Core)
target_compile_options(vitrel_base INTERFACE -Wall -Wextra)
target_compile_definitions(vitrel_base INTERFACE QT_NO_KEYWORDS)

if(VITREL_WARNINGS_AS_ERRORS)
  target_compile_options(vitrel_base INTERFACE -Werror)
  # GCC 12 reports -Wrestrict on std::string concatenation inlined at -O2 ("literal" + a
  # temporary string): a false positive of the compiler (GCC bug 105329), not of our code.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(vitrel_base INTERFACE -Wno-restrict)
  endif()
endif()

if(VITREL_SANITIZE)
  target_compile_options(vitrel_base INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(vitrel_base INTERFACE -fsanitize=address,undefined)
  # Leak detection (VITREL_LEAK_CHECK, on by default): the suppressions name third-party leaks
  # only. Switch it off to look at other faults of a build whose libraries leak.
  if(VITREL_LEAK_CHECK)
    set(VITREL_TEST_SANITIZER_ENV
        "ASAN_OPTIONS=detect_leaks=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
  else()
    set(VITREL_TEST_SANITIZER_ENV "ASAN_OPTIONS=detect_leaks=0")
  endif()
else()
  set(VITREL_TEST_SANITIZER_ENV "ASAN_OPTIONS=detect_leaks=0")
endif()

# The fuzz build: coverage feedback in every library the targets link (the targets themselves
# link the fuzzer's runtime, see tests/fuzz).
if(VITREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VITREL_FUZZ needs clang (the fuzz preset uses clang++-16)")
  endif()
  target_compile_options(vitrel_base INTERFACE -fsanitize=fuzzer-no-link)
endif()

function(vitrel_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC vitrel_base ${M_DEPS})
endfunction()

# Every unit test executable; the sanitizer run builds only these.
add_custom_target(unit-tests)

function(vitrel_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE vitrel_base vitrel_testpaths Qt6::Test ${T_LIBS})
  add_test(NAME ${name} COMMAND ${name})
  if(T_LABEL STREQUAL "unit")
    add_dependencies(unit-tests ${name})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${VITREL_TEST_SANITIZER_ENV}")
endfunction()

# Adds every direct sub-folder of the current folder that has a CMakeLists.txt.
function(vitrel_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    # The fuzz targets need clang and come only with the fuzz build (VITREL_FUZZ).
    if(child STREQUAL "fuzz")
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
