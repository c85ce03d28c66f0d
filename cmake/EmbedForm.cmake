# Turns one form description into a C++ source that registers it at start-up.
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -P EmbedForm.cmake
file(READ "${INPUT}" text)
get_filename_component(name "${INPUT}" NAME)
string(FIND "${text}" ")vantrel_form\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} contains the raw-string delimiter of the generated source")
endif()
file(WRITE "${OUTPUT}" "// Generated from ${name}; edit that file instead.
#include \"components/form_description.h\"

namespace {
const FormDescriptionRegistration registration{\"${name}\", R\"vantrel_form(${text})vantrel_form\"};
}  // namespace
")
