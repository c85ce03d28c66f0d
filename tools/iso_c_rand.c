/* The rand and srand of the C standard's own example, for LD_PRELOAD: a library's generator with no
 * lock, so that a before-and-after measurement of the Merrow editions can show what the rest of a fill
 * costs apart from the C library's locked rand (about 18 ns a draw here). Not used by any edition.
 *
 *     cc -O2 -shared -fPIC tools/iso_c_rand.c -o iso_c_rand.so
 */
static unsigned long next = 1;

int rand(void) {
  next = next * 1103515245 + 12345;
  return (int)((unsigned)(next / 65536) % 32768);
}

void srand(unsigned seed) { next = seed; }
