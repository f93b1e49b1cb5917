/*
 * Runs the program, reporting on standard error and telling it whether that is a terminal.
 */
#include "app/program.hpp"

#include <iostream>
#include <unistd.h>

int main() {
    return lirato::run_lirato(std::cerr, ::isatty(STDERR_FILENO) == 1);
}
