vantrel_add_test(headless_display_test
  SOURCES headless_display_test.cpp
  LIBS vantrel_display_headless nlohmann_json::nlohmann_json)
