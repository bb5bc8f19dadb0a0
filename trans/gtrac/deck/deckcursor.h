// Line cursors over a deck file: the current line (card), the line count,
// blank-line skipping, and field reading for the card readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/rw/rwcstring.h"
#include "platform/rw/rwregexp.h"

class RWCTokenizer;

class CDeckCursor {
 public:
  CDeckCursor();
  CDeckCursor(const CDeckCursor&) = delete;
  CDeckCursor& operator=(const CDeckCursor&) = delete;
  virtual ~CDeckCursor() = 0;

  virtual RWCString currentLine() const;
  // The current line without a copy; valid until the next line is read.
  const RWCString& currentLineText() const { return currentLine_; }
  virtual int lineNumber() const;
  // "line %i of deck %s", for messages.
  virtual RWCString position() const;

  // The file's name without its directory.
  const RWCString& fileName() const { return fileName_; }
  // The directory part of the name, with its separator, or "./".
  const RWCString& directory() const { return directory_; }

 protected:
  RWCString fileName_;
  RWCString directory_;
  std::ifstream stream_;
  RWCString currentLine_;
  int lineNumber_;
};

std::ostream& operator<<(std::ostream& os, const CDeckCursor& cursor);

// The value of a card field's text as the readers take it: the number at the start of the text
// (after white space) as the C library's atof reads it, rounded to single precision, with an
// exponent opened by 'D' or 'd' (as Fortran writes double-precision reals) read as one opened by
// 'E'; 0 when the text holds no number. The text need not end with a NUL.
float deckFieldReal(const char* text, std::size_t length);

// Free-format cursor: whitespace-separated tokens.
class CDeckCursorR : public CDeckCursor {
 public:
  static constexpr int kMaxLine = 254;
  static const char* const kDefaultBlankPattern;

  // Opens the deck: a file name without '.' gets ".dat"; a file that cannot
  // be opened is reported on standard error and leaves the cursor not good.
  explicit CDeckCursorR(const char* name);
  CDeckCursorR(const char* name, const char* blankPattern);
  ~CDeckCursorR() override;

  virtual void setBlankPattern(const char* pattern);
  virtual RWCTokenizer* newTokenizer();
  virtual RWCString nextToken();
  virtual RWCString nextField();
  virtual RWCString keyword();
  virtual bool userQuery(const char* question);

  // True until the file is used up or cannot be read further.
  bool good() const { return !ended_; }
  // The system's error number of an open that failed ("Error opening <path>: <reason>" on standard
  // error); 0 when the file was opened.
  int openError() const { return openError_; }

  // The opened file's name with its directory.
  RWCString path() const { return directory_ + fileName_; }
  // Where the current line starts in the file, in bytes; the file's size once it is used up.
  std::uint64_t lineOffset() const { return cardOffset_; }
  // Reads on from the line that starts at offset in the file as if the cursor had gone through
  // linesBefore lines to it: the next nextCard takes that line, numbered linesBefore + 1. False,
  // and the cursor not good, when the file cannot be read there.
  bool startAt(std::uint64_t offset, int linesBefore);
  // True when reading ended on a line longer than kMaxLine characters.
  bool lineTooLong() const { return lineTooLong_; }

  // Moves to the next card: skips lines that hold only blanks, control
  // characters and the signs '!' to '/'; an empty line is a card.
  void nextCard();
  // The next nextCard keeps the current line, and the next readString
  // returns the line's first token again.
  void pushBack();

  CDeckCursorR& readString(RWCString& value);
  // Takes the next token as readString does, without handing it out.
  CDeckCursorR& skipString();
  CDeckCursorR& readInt(int& value);
  CDeckCursorR& readReal(float& value);
  CDeckCursorR& readDouble(double& value);

 protected:
  // The next field converted as readReal takes it (by default the next token through
  // deckFieldReal).
  virtual float nextReal();
  // The next token into value, as readString takes it (by default nextToken()).
  virtual void readToken(RWCString& value);
  // Counts a field read as the readers count theirs.
  void countToken() { ++tokenCount_; }

  int column_;

 private:
  // Bytes read from the file at a time.
  static constexpr std::size_t kBlockSize = std::size_t{1} << 18;

  void open(const char* name);
  // The next line of the file without its line end, valid until the next call: a line in the
  // block, or its first kBlockSize characters when it is longer. False at the end of the file.
  bool nextLine(const char*& text, std::size_t& length);

  // True when the line holds a character that the blank pattern matches.
  bool matchesBlankPattern() const;

  char buffer_[256];
  // The part of the file read and not yet taken as lines: [blockBegin_, blockEnd_) of block_.
  std::unique_ptr<char[]> block_;
  std::size_t blockBegin_;
  std::size_t blockEnd_;
  std::uint64_t blockOffset_ = 0;  // where block_[0] lies in the file
  std::uint64_t lineStart_ = 0;    // where the line nextLine gave last starts in the file
  std::uint64_t cardOffset_ = 0;   // where the current line starts in the file
  bool streamDone_;                // the file has no more bytes to give
  RWCRegexp blankPattern_;
  bool defaultBlankPattern_;
  std::unique_ptr<RWCTokenizer> tokenizer_;
  bool tokenizerStale_;
  bool pushedBack_;
  bool firstTokenPending_;
  // The first token of the line that pushBack repeats: firstTokens_[firstToken_]. skipString
  // takes a line's first token into the other one and makes it the first token.
  RWCString firstTokens_[2];
  int firstToken_ = 0;
  RWCString skipped_;  // a later token that skipString takes
  int tokenCount_;
  bool ended_;
  bool lineTooLong_;
  int openError_ = 0;
};
