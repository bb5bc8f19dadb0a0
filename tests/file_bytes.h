// The bytes of a file, for the tests that compare what a run wrote.
#pragma once

#include <fstream>
#include <string>
#include <vector>

// The bytes of the file at path, empty when it cannot be read. Read in blocks: a copy byte by byte
// through stream iterators costs several calls per byte in an unoptimised sanitized test program,
// and the files the tests compare run to megabytes.
inline std::string krvTestFileBytes(const std::string& path) {
  std::string out;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(1 << 16);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    out.append(block.data(), static_cast<size_t>(in.gcount()));
  return out;
}
