vantrel_add_test(components_form_test
  SOURCES
    application_test.cpp
    controls_test.cpp
    form_description_test.cpp
    form_test.cpp
    show_message_test.cpp
    test_form.cpp
  FORMS test_form.form
  LIBS vantrel_test_allocation vantrel_components vantrel_display_headless nlohmann_json::nlohmann_json)
