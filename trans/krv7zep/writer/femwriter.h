// Forward translation: writes a job's FEM file and its .err and .mlg files.
#pragma once

void writeFemFile(const char* jobName);
