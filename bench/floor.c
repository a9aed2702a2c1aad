/* The floor: a static program that only writes sieve's line. */
#include <stdio.h>

int main(void) {
    fputs("[2, 3, 5, 7, 11, 13, 17, 19, 23, 29]..."
          "[9887, 9901, 9907, 9923, 9929, 9931, 9941, 9949, 9967, 9973]\n",
          stdout);
    return 0;
}
