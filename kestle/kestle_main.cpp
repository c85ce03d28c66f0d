/*
 * Connects to the display and runs the framework's application on it.
 */
#include "display/display.h"
#include "framework/application.h"

int main() {
  return framework::ApplicationMain(display::connect());
}
