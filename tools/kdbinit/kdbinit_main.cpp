/*
 * Runs kdbinitMain on the standard streams and exits with the status it returns.
 */
#include <iostream>

#include "tools/kdbinit/kdbinit.h"

int main(int argc, char** argv) { return kdbinitMain(argc, argv, std::cout, std::cerr); }
