# Small functions, one per kind of target, so that every target gets the same warnings and layout.

function(vantrel_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Woverloaded-virtual -Wshadow)
  if(VANTREL_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# vantrel_add_library(name STATIC|SHARED|OBJECT SOURCES ... [LIBS ...]): LIBS as target_link_libraries
# takes them, led by PUBLIC, PRIVATE or INTERFACE. An OBJECT library's objects go into every target that
# links it directly, whether anything there names them or not: that is how static registrations and
# replacements of the C library's or the global operator new's definitions are always linked in; so each
# program names its object libraries itself. Their LIBS and public include folders reach it as a static
# library's do.
function(vantrel_add_library name kind)
  if(NOT kind MATCHES "^(STATIC|SHARED|OBJECT)$")
    message(FATAL_ERROR "vantrel_add_library(${name}): STATIC, SHARED or OBJECT, not ${kind}")
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} ${kind} ${ARG_SOURCES})
  vantrel_warnings(${name})
  if(ARG_LIBS)
    target_link_libraries(${name} ${ARG_LIBS})
  endif()
endfunction()

# vantrel_add_program(name SOURCES ... [LIBS ...] [FORMS ...] [OUTPUT_DIRECTORY dir] [INSTALL_DESTINATION dir]):
# one program with the project's warnings and the source root on its include path, its form
# descriptions carried inside. It lands in OUTPUT_DIRECTORY (a folder of the build tree; bin/ when not
# given) and is installed to INSTALL_DESTINATION when given. The helpers below make every kind of
# program through this one.
function(vantrel_add_program name)
  cmake_parse_arguments(ARG "" "OUTPUT_DIRECTORY;INSTALL_DESTINATION" "SOURCES;LIBS;FORMS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  vantrel_warnings(${name})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  vantrel_embed_forms(${name} ${ARG_FORMS})
  if(ARG_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ARG_OUTPUT_DIRECTORY}")
  endif()
  if(ARG_INSTALL_DESTINATION)
    install(TARGETS ${name} RUNTIME DESTINATION "${ARG_INSTALL_DESTINATION}")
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
  vantrel_add_program(${name}
    SOURCES ${ARG_SOURCES} FORMS ${ARG_FORMS} LIBS ${ARG_LIBS} vantrel_display_qt
    INSTALL_DESTINATION "${CMAKE_INSTALL_BINDIR}")
  vantrel_add_program(${name}-headless
    SOURCES ${ARG_SOURCES} FORMS ${ARG_FORMS} LIBS ${ARG_LIBS} vantrel_display_headless
    OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${VANTREL_TWIN_DIR}"
    INSTALL_DESTINATION "${VANTREL_TWIN_DIR}")
  set_target_properties(${name}-headless PROPERTIES OUTPUT_NAME ${name})
  set_property(GLOBAL APPEND PROPERTY VANTREL_EDITIONS ${name})
endfunction()

# vantrel_add_reference(name SOURCES ... [LIBS ...]): a reference program, not an edition, on the
# headless display beside the twins in libexec/vantrel/, where the runner starts it as it starts them.
function(vantrel_add_reference name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  vantrel_add_program(${name}
    SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} vantrel_display_headless
    OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${VANTREL_TWIN_DIR}"
    INSTALL_DESTINATION "${VANTREL_TWIN_DIR}")
endfunction()

# vantrel_add_test(name SOURCES ... [LIBS ...] [FORMS ...] [PREFIX text] [ENVIRONMENT VAR=value ...]):
# one GoogleTest program in tests/, its cases discovered by CTest, their names led by PREFIX when given,
# each run with VANTREL_BUILD_DIR (this build's folder) and the ENVIRONMENT variables set. It links the
# test support (tests/support).
function(vantrel_add_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;FORMS;ENVIRONMENT" ${ARGN})
  vantrel_add_program(${name}
    SOURCES ${ARG_SOURCES} FORMS ${ARG_FORMS}
    LIBS ${ARG_LIBS} vantrel_test_support GTest::gtest GTest::gmock GTest::gtest_main
    OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${ARG_PREFIX}"
    PROPERTIES ENVIRONMENT "VANTREL_BUILD_DIR=${PROJECT_BINARY_DIR}")
  if(ARG_ENVIRONMENT)
    # Discovery passes its PROPERTIES on as single words, which splits a list of variables apart; the
    # discovered cases are given the list afterwards, from a file CTest reads after discovery's.
    set(modifications "")
    foreach(setting IN LISTS ARG_ENVIRONMENT)
      if(NOT setting MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=(.*)$")
        message(FATAL_ERROR "vantrel_add_test(${name}): ENVIRONMENT takes VAR=value, not ${setting}")
      endif()
      list(APPEND modifications "${CMAKE_MATCH_1}=set:${CMAKE_MATCH_2}")
    endforeach()
    set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    file(GENERATE OUTPUT "${environment_file}" CONTENT
      "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION [==[${modifications}]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
  endif()
endfunction()

# vantrel_add_bench(name SOURCES ... [LIBS ...] [OWN_MAIN]): one Google Benchmark program in bench/, with
# the library's main unless the program has its own (OWN_MAIN).
function(vantrel_add_bench name)
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;LIBS" ${ARGN})
  set(main benchmark::benchmark_main)
  if(ARG_OWN_MAIN)
    set(main "")
  endif()
  vantrel_add_program(${name}
    SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} benchmark::benchmark ${main}
    OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bench")
endfunction()

# vantrel_add_edition_bench(edition SOURCES ... [FORMS ...] [LIBS ...]): the tree microbenchmark of one
# edition, `edition`-bench, on vantrel/microbenchmark.h, beside the twins in libexec/vantrel/bench/, where
# `vantrel scale` finds it.
function(vantrel_add_edition_bench edition)
  cmake_parse_arguments(ARG "" "" "SOURCES;FORMS;LIBS" ${ARGN})
  vantrel_add_program(${edition}-bench
    SOURCES ${ARG_SOURCES} FORMS ${ARG_FORMS}
    LIBS ${ARG_LIBS} vantrel::microbenchmark benchmark::benchmark_main
    OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${VANTREL_TWIN_DIR}/bench"
    INSTALL_DESTINATION "${VANTREL_TWIN_DIR}/bench")
endfunction()

# vantrel_add_fuzzer(name SOURCES ... [LIBS ...]): one libFuzzer target in fuzz/ (the fuzz preset, clang).
function(vantrel_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  vantrel_add_program(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/fuzz")
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
