#include <iostream>

#include "termcount.h"

int main() {
    std::ios::sync_with_stdio(false);
    return run(std::cin, std::cout, std::cerr);
}
