/* A host written in C that includes only qor.h and links only libqor.so. */
#include <stdio.h>
#include "qor.h"

int main(void) {
  printf("libqor linked\n");
  return 0;
}
