/* The floor: a static program that only writes sieve's line, which the
   build passes in as SIEVE_LINE. */
#include <stdio.h>

int main(void) {
    return fputs(SIEVE_LINE "\n", stdout) < 0;
}
