// Output file of the translator's message logs.
#pragma once

#include <fstream>

// Shared by every log of the process.
class CMessageFile : public std::ofstream {
 public:
  // A name of 256 characters or more is replaced by "./Message.msg".
  explicit CMessageFile(const char* name);
  ~CMessageFile() override;

  const char* name() const { return name_; }

 private:
  char name_[256];
};
