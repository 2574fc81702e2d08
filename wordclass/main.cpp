#include <cstdio>

#include "wordclass.h"

int main() {
    return run(stdin, stdout, stderr);
}
