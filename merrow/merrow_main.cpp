/*
 * Runs the program through ProgramEntry, whose result becomes the process's exit status.
 */
#include "merrow/program_entry.h"

int main() {
  return ProgramEntry();
}
