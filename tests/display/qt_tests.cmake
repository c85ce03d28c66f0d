# Tests of the Qt display, on Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)

vantrel_add_test(qt_display_test
  SOURCES qt_display_test.cpp
  LIBS vantrel_display_qt Qt6::Test)

vantrel_add_test(message_box_test
  SOURCES message_box_test.cpp
  LIBS vantrel_display_qt Qt6::Test)

# The guard that turns a hanging wait into a failure.
vantrel_add_test(qt_widgets_test
  SOURCES qt_widgets_test.cpp
  LIBS vantrel_display_qt Qt6::Test)

# A form from its description on the Qt display.
vantrel_add_test(qt_test_form_test
  SOURCES qt_test_form_test.cpp qt_test_form.cpp
  FORMS qt_test_form.form
  LIBS vantrel_components vantrel_display_qt Qt6::Test)

# The same form as a desktop program, to look at and photograph (tools/screenshots.sh); not a test.
vantrel_add_program(display_test_form
  SOURCES display_test_form_main.cpp qt_test_form.cpp
  FORMS qt_test_form.form
  LIBS vantrel_components vantrel_display_qt
  OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
