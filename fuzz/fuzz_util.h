// Shared set-up of the fuzz targets: the translator's start-up, a scratch
// directory of the process, the input written as a deck file, and the
// process-wide neutral-model stores emptied between inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Start-up as the translator's main does it; standard output goes to
// /dev/null (the message streams echo there). The message log's error limit
// and fatal path throw an exception instead of ending the process.
void fuzzStartUp();

// The scratch directory of this process (under /dev/shm when it exists),
// removed when the process exits.
const std::string& fuzzScratch();

// Writes the input to <scratch>/<name> and answers the path.
std::string fuzzWriteDeck(const char* name, const std::uint8_t* data, std::size_t size);

// Empties every process-wide store of the neutral model and of the reverse
// direction, and the message log's counts.
void fuzzResetModel();

// Copies the file `from` to `to`.
void fuzzCopyFile(const std::string& from, const std::string& to);

// Runs the translator on the arguments in the scratch directory (the forward run writes its files
// into the working directory; libFuzzer's own paths stay relative to the one it started in), ends
// the run as the program's end does and empties the model's stores.
void fuzzRunZep(std::vector<std::string> args);
