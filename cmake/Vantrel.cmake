# Small functions, one per kind of target, so that every target gets the same warnings and layout.

function(vantrel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow)
  if(VANTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vantrel_add_library(name STATIC|SHARED SOURCES ... [LIBS ...])
function(vantrel_add_library name kind)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  vantrel_warnings(${name})
  if(ARG_LIBS)
    target_link_libraries(${name} ${ARG_LIBS})
  endif()
endfunction()

# vantrel_embed_forms(target FILE ...): carries form descriptions inside the program. Each description
# becomes a generated source that registers its text at start-up, so nothing is read from disk at run time.
function(vantrel_embed_forms target)
  foreach(form IN LISTS ARGN)
    get_filename_component(form_abs "${form}" ABSOLUTE)
    get_filename_component(form_name "${form}" NAME_WE)
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_${form_name}_form.cpp")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${form_abs} -DOUTPUT=${out} -P "${PROJECT_SOURCE_DIR}/cmake/EmbedForm.cmake"
      DEPENDS "${form_abs}" "${PROJECT_SOURCE_DIR}/cmake/EmbedForm.cmake"
      COMMENT "Embedding form description ${form}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()

# vantrel_embed_file(input symbol output): makes `output`, a C++ source that holds the bytes of the file
# `input` (which may itself be generated) as embedded::<symbol>, and its size as embedded::<symbol>_size.
function(vantrel_embed_file input symbol output)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DSYMBOL=${symbol} -DOUTPUT=${output}
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake"
    COMMENT "Embedding ${input}"
    VERBATIM)
endfunction()

# vantrel_add_edition(name SOURCES ... [FORMS ...] [LIBS ...])
# Builds the desktop program `name` (bin/) on the Qt display and its headless twin, of the same name,
# in libexec/vantrel/. The two differ only in the display linked in.
function(vantrel_add_edition name)
  cmake_parse_arguments(ARG "" "" "SOURCES;FORMS;LIBS" ${ARGN})
  foreach(variant IN ITEMS desktop headless)
    if(variant STREQUAL "desktop")
      set(target ${name})
      set(display vantrel_display_qt)
    else()
      set(target ${name}-headless)
      set(display vantrel_display_headless)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    vantrel_warnings(${target})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${display})
    vantrel_embed_forms(${target} ${ARG_FORMS})
    if(variant STREQUAL "headless")
      set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${name}
        RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${VANTREL_TWIN_DIR}")
      install(TARGETS ${target} RUNTIME DESTINATION "${VANTREL_TWIN_DIR}")
    else()
      install(TARGETS ${target} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VANTREL_EDITIONS ${name})
endfunction()

# vantrel_add_test(name SOURCES ... [LIBS ...] [PREFIX text] [ENVIRONMENT VAR=value]): one GoogleTest
# program, its cases discovered by CTest, their names led by PREFIX when given, each run with the
# ENVIRONMENT variable set when given.
function(vantrel_add_test name)
  cmake_parse_arguments(ARG "" "PREFIX;ENVIRONMENT" "SOURCES;LIBS" ${ARGN})
  # A second property, since test discovery splits a list of variables apart.
  set(environment "")
  if(ARG_ENVIRONMENT)
    string(FIND "${ARG_ENVIRONMENT}" "=" equals)
    string(SUBSTRING "${ARG_ENVIRONMENT}" 0 ${equals} variable)
    math(EXPR after "${equals} + 1")
    string(SUBSTRING "${ARG_ENVIRONMENT}" ${after} -1 value)
    set(environment ENVIRONMENT_MODIFICATION "${variable}=set:${value}")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  vantrel_warnings(${name})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${ARG_PREFIX}"
    PROPERTIES ENVIRONMENT "VANTREL_BUILD_DIR=${PROJECT_BINARY_DIR}" ${environment})
endfunction()

# vantrel_add_bench(name SOURCES ... [LIBS ...]): one Google Benchmark program in bench/.
function(vantrel_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vantrel_warnings(${name})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()

# vantrel_add_edition_bench(edition SOURCES ... [FORMS ...] [LIBS ...]): the tree microbenchmark of one
# edition, `edition`-bench, beside the twins in libexec/vantrel/bench/, where `vantrel scale` finds it.
function(vantrel_add_edition_bench edition)
  cmake_parse_arguments(ARG "" "" "SOURCES;FORMS;LIBS" ${ARGN})
  set(target ${edition}-bench)
  add_executable(${target} ${ARG_SOURCES})
  vantrel_warnings(${target})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  vantrel_embed_forms(${target} ${ARG_FORMS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${VANTREL_TWIN_DIR}/bench")
  install(TARGETS ${target} RUNTIME DESTINATION "${VANTREL_TWIN_DIR}/bench")
endfunction()
