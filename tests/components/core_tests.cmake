# The component library's core: texts, objects, lists, the generator, the clock and the formats.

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
vantrel_add_program(memory_plant
  SOURCES memory_plant_main.cpp
  LIBS vantrel_components vantrel_display_headless
  OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
vantrel_add_test(components_memory_manager_test SOURCES memory_manager_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
target_compile_definitions(components_memory_manager_test PRIVATE PLANT_PROGRAM="$<TARGET_FILE:memory_plant>")
add_dependencies(components_memory_manager_test memory_plant)
