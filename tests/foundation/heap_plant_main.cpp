// Plants one fault in a library's heap blocks (tests run it under valgrind's memcheck).
//   heap_plant components|framework read-after-release | write-past-the-end | leak | none
#include <cstdio>

#include "heap_plants.h"

int main(int argc, char** argv) {
  if (argc != 3 || !plants::Plant(argv[1], argv[2])) {
    std::fprintf(
        stderr,
        "usage: heap_plant components|framework read-after-release | write-past-the-end | leak | none\n");
    return 2;
  }
  return 0;
}
