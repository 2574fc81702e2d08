#include <iostream>

#include "termcount.h"

int main() {
    // Every report ends with endl and is flushed there, so reads need not flush cout first.
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
    return run(std::cin, std::cout, std::cerr);
}
