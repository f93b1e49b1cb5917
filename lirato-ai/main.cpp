#include "app/program.hpp"

#include <iostream>

int main() {
    return lirato::run_lirato(std::cerr);
}
