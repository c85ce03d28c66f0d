// Plants one fault in the memory manager's blocks (tests run it under valgrind's memcheck).
//   memory_plant read-after-release | write-past-the-end | leak | none
#include <cstdio>

#include "memory_plants.h"

int main(int argc, char** argv) {
  if (argc != 2 || !plants::Plant(argv[1])) {
    std::fprintf(stderr, "usage: memory_plant read-after-release | write-past-the-end | leak | none\n");
    return 2;
  }
  return 0;
}
