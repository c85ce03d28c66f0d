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
# The test sees in which order the clock reads the system's clocks.
target_link_options(components_clock_test PRIVATE "LINKER:--wrap=clock_gettime")
vantrel_add_test(components_time_text_test SOURCES time_text_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
vantrel_add_test(components_format_test SOURCES format_test.cpp LIBS ${VANTREL_CORE_TEST_LIBS})
