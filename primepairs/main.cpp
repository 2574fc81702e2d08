#include <cstdio>

#include "primepairs.h"

int main() {
    gen();
    return run(stdin, stdout, stderr);
}
