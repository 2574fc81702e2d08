#include <cstdio>

#include "bigfact.h"

int main() {
    return run(stdin, stdout, stderr);
}
