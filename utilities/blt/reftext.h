// Temporary terminated copies of blank-filled strings for the by-reference
// entries: length + 1 bytes under application 5, tagged with the caller's
// file and line, freed when the copy goes out of scope.
#pragma once

class RefText {
 public:
  // A terminated copy of the first `length` characters of `field` without
  // trailing blanks (a NUL inside ends it earlier).
  RefText(const char* field, int length, const char* file, int line);
  // An empty buffer of `length` + 1 bytes for an outgoing string.
  RefText(int length, const char* file, int line);
  ~RefText();
  RefText(const RefText&) = delete;
  RefText& operator=(const RefText&) = delete;

  // Null when the allocation failed.
  char* text() const { return text_; }
  // Writes the text into the field of `length` characters, blank-filled.
  void toField(char* field, int length) const;

 private:
  char* text_;
  const char* file_;
  int line_;
};

#define REF_TEXT_IN(field, length) RefText((field), (length), __FILE__, __LINE__)
