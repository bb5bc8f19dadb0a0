#include "trans/krv7zep/writer/femwriter.h"

#include <iostream>

void writeFemFile(const char* jobName) {
  std::cout << "FEM file writer not available: nothing written for job [ " << (jobName ? jobName : "") << " ]"
            << std::endl;
}
