# The component library's core: texts, objects, lists, the generator, the clock and the formats.

# The allocation hook, for any test program that counts allocations or makes them fail. An object
# library, so that its replacement of the global operator new is always linked in; the program's own
# calls of the malloc family are wrapped at the link and reach it too. It needs only the library's
# headers: each test program links the static or the shared component library itself.
vantrel_add_library(vantrel_test_allocation OBJECT
  SOURCES allocation_failure.cpp
  LIBS PUBLIC vantrel_components_usage GTest::gtest)
target_include_directories(vantrel_test_allocation PUBLIC "${PROJECT_SOURCE_DIR}/tests")
target_link_options(vantrel_test_allocation INTERFACE
  "LINKER:--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=aligned_alloc,--wrap=posix_memalign,--wrap=free")

set(VANTREL_CORE_TEST_LIBS vantrel_test_allocation vantrel_components vantrel_display_headless)

vantrel_add_test(components_allocation_failure_test SOURCES allocation_failure_test.cpp
  LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_text_test SOURCES text_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_object_test SOURCES object_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_exceptions_test SOURCES exceptions_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_list_test SOURCES list_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_random_test SOURCES random_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_clock_test SOURCES clock_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_time_text_test SOURCES time_text_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_format_test SOURCES format_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})

# A program that plants one fault in the memory manager's blocks, for the test that runs it under
# valgrind's memcheck.
add_executable(memory_plant memory_plant_main.cpp)
vantrel_warnings(memory_plant)
target_link_libraries(memory_plant PRIVATE vantrel_components vantrel_display_headless)
set_target_properties(memory_plant PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
vantrel_add_test(components_memory_manager_test SOURCES memory_manager_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
target_compile_definitions(components_memory_manager_test PRIVATE PLANT_PROGRAM="$<TARGET_FILE:memory_plant>")
add_dependencies(components_memory_manager_test memory_plant)
