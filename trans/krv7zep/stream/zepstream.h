// Output stream of the FEM file and of the .mlg/.err message files: FEM
// number formats, optional echo of everything to standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "trans/gtrac/deck/readcapture.h"

class zepstream {
 public:
  using Manip = zepstream& (*)(zepstream&);

  zepstream();
  ~zepstream();
  zepstream(const zepstream&) = delete;
  zepstream& operator=(const zepstream&) = delete;

  // Opens (callers pass std::ios::out: create or truncate); prot is not
  // used. 0 on success, 1 on failure (errorNumber() says why).
  int open(const char* name, std::ios_base::openmode mode = std::ios::out, int prot = 436);
  // 0 when the file is closed afterwards, 1 when it is still open. A failed
  // flush is kept in errorNumber().
  int close();
  bool isOpen() const { return file_.is_open(); }

  // Opens a new file of its own beside `name` (in the folder of the file a
  // symbolic link names), "<name>.part-XXXXXX", locked while it is written;
  // commit() gives it the name. Such files beside `name` that no run holds
  // locked (left by a run killed while writing) are removed first. A name
  // that is a device or pipe is written itself. 0, or the system's error
  // number.
  int openReplacing(const char* name);
  // Closes the file; one opened by openReplacing takes its name, and a file
  // "<name>.incomplete" that an earlier run left beside it is removed. 0 when
  // the open, every write, the close and the rename succeeded; else the first
  // system error number, and the file of its own is removed.
  int commit();
  // Closes the file without giving it its name: 0 when the open, every write
  // and the close succeeded; else the first system error number, and the file
  // of its own is removed. commit() or keepIncomplete() follows.
  int finish();
  // The file of openReplacing that has not taken its name goes under
  // "<name>.incomplete" instead, replacing one of an earlier run, and `name`
  // is left as it was. 0 with the name given in `kept`; else the system's
  // error number (ENOENT when there is no such file) and the file is removed.
  int keepIncomplete(std::string& kept);
  // The first system error number of the open, a write or the close since
  // the file was opened (0: none).
  int errorNumber() const { return error_; }
  // The name being written to (a temporary one until commit()).
  const std::string& writingName() const { return writing_; }

  void setEcho(int flag) { echo_ = flag ? 1 : 0; }
  int echo() const { return echo_; }
  void setIntWidth(int width) { intWidth_ = width; }
  int intWidth() const { return intWidth_; }

  // Integers: right-aligned in the pending width (the default integer
  // width when none is pending); the width stays pending. Echo: 8 columns.
  zepstream& operator<<(int value);
  // Reals: 16 columns, scientific, 8 digits, exponent of 3 digits, NaN as
  // 0; clears the pending width.
  zepstream& operator<<(double value);
  zepstream& operator<<(const char* text);
  zepstream& operator<<(const std::string& text);
  zepstream& operator<<(char c);
  zepstream& operator<<(std::ostream& (*manip)(std::ostream&));
  zepstream& operator<<(Manip manip) {
    if (zepstream* shadow = redirected()) return manip(*shadow);
    return manip(*this);
  }

  // Pending width = 2 x default integer width.
  static zepstream& wide(zepstream& s);
  static zepstream& width8(zepstream& s);
  static zepstream& width4(zepstream& s);
  static zepstream& width72(zepstream& s);
  // Blanks as many as the pending width (or the default integer width);
  // clears the pending width.
  static zepstream& blanks(zepstream& s);

  // Keeps watch over the values written to this stream (the FEM file): a real that is not finite
  // is named in the error file with the card it stands in, its id and its line of this file: an
  // infinity as an error (the file is not to take its name); a NaN, the mark of a value that is
  // not set, is written as 0 and counted. The counts start from 0.
  void guardValues(bool on);
  // Infinities and NaNs met since guardValues(true).
  int infiniteValues() const { return infinite_; }
  int notANumberValues() const { return notANumber_; }

  // Texts, numbers and characters written since the stream was made, the file open or not.
  std::uint64_t outputs() const { return outputs_; }

  // Writes what a stand-in of this stream captured on another thread (CReadCapture's kStream,
  // kStreamFile or kStreamEcho, the text captured) as this stream would have written it.
  void replay(int kind, const std::string& text);

  // Writes n characters as they are (echoed like any text).
  void write(const char* data, std::size_t n);
  // Writes one card as write(data, n) does: `lines` whole lines, the keyword at data[0], every
  // later line starting with a blank and the second one at data[second] (n for a card of one
  // line). A guarded stream follows such a card from its line count and the first columns of its
  // first two lines, without searching its text for line ends.
  void writeCard(const char* data, std::size_t n, int lines, std::size_t second);
  // Room for the text of one card of at most n bytes, written in place into the stream's own block
  // of cards, which goes to the file whole; null where cards take writeCard's way (no file open,
  // an echo, a stand-in of a capture, n above kCardBlock). putCard(end, lines, second) then writes
  // the card the room holds up to end as writeCard(room, end - room, lines, second) writes it; no
  // other write comes between.
  char* cardRoom(std::size_t n) {
    if (!cardsOpen_ || echo_ || n > kCardBlock || CReadCapture::current()) return nullptr;
    if (kCardBlock - cardsUsed_ < n) drainCards();
    return cards_.get() + cardsUsed_;
  }
  void putCard(const char* end, int lines, std::size_t second);
  // Bytes of the block of cards: the file takes the cards in writes of half a megabyte, which cost
  // the system less per byte than writes of a quarter of a megabyte.
  static constexpr std::size_t kCardBlock = std::size_t{1} << 19;

  // The 16-column text of a real as the stream writes it.
  static std::string formatReal(double value);
  // The same text written to out, which has room for kRealTextMax characters (no terminator);
  // returns its length (16 for every value, NaN and infinities included).
  static std::size_t formatReal(double value, char* out);
  // Appends the text to `text`.
  static void appendReal(std::string& text, double value);

  static constexpr std::size_t kRealWidth = 16;
  static constexpr std::size_t kRealTextMax = 32;

 private:
  // formatReal of a value that is not an integer below 1e9 in magnitude.
  [[gnu::noinline]] static std::size_t formatOther(double value, char* out);
  void text(const std::string& s);
  // The calling thread's stand-in for this stream while its writes are captured (CReadCapture):
  // what is written to it goes to the capture as text for this stream. Null otherwise.
  zepstream* redirected();
  // Keeps the error of a write that failed.
  void noteFailure() {
    if (error_ == 0 && file_.is_open() && file_.bad()) keepError();
  }
  void keepError();
  // Removes the file of openReplacing that has not taken its name.
  void dropTemporary();
  // Follows the lines of a guarded stream: their count and the first fields of the card being
  // written; names the values that are not finite that the text holds.
  void guardText(const char* data, std::size_t n);
  // guardText of a card that writeCard writes.
  void guardCard(const char* data, std::size_t n, int lines, std::size_t second);
  // Keeps the first columns of a card's first two lines.
  void keepCardColumns(const char* data, std::size_t n, int lines, std::size_t second);
  // Keeps those of the card last put in the block of cards, when they are not kept yet.
  void takeCardColumns();
  // Sends n characters to the sink or the file, and to the echo.
  void putBytes(const char* data, std::size_t n);
  // Gives the cards gathered in the block to the file, ahead of any other text.
  void drainCards() {
    if (cardsUsed_ != 0) drainCardsNow();
  }
  void drainCardsNow();
  // The block of cards is in use from the file's open to its close.
  void openCards();
  void reportNonFinite();

  int pending_;  // 0: none
  int intWidth_;
  unsigned char echo_;
  static constexpr std::size_t kBufferSize = std::size_t{1} << 18;
  std::unique_ptr<char[]> buffer_;
  std::ofstream file_;
  std::unique_ptr<char[]> cards_;  // the block of cards, kCardBlock bytes
  std::size_t cardsUsed_ = 0;
  bool cardsOpen_ = false;
  int error_ = 0;
  bool finished_ = false;  // finish() has closed the file since it was opened
  std::uint64_t outputs_ = 0;
  bool guard_ = false;
  std::size_t column_ = 0;  // of the line being written
  long line_ = 0;           // lines completed
  long cardLine_ = 0;       // the line of the card's keyword
  int cardLines_ = 2;       // lines of the card completed
  // The first 24 columns of a line of a card, kept as they are written.
  struct CardColumns {
    static constexpr std::size_t kColumns = 24;
    char text[kColumns];
    std::size_t size = 0;
    void append(const char* p, std::size_t n) {
      n = n < kColumns - size ? n : kColumns - size;
      std::memcpy(text + size, p, n);
      size += n;
    }
    // The first columns of the n characters at p, in place of what was kept.
    void take(const char* p, std::size_t n) {
      if (n >= kColumns) {
        std::memcpy(text, p, kColumns);
        size = kColumns;
      } else {
        std::memcpy(text, p, n);
        size = n;
      }
    }
    std::string str() const { return std::string(text, size); }
  };
  CardColumns head_, second_;  // of the card's first two lines
  // The card last put in the block, whose first columns head_ and second_ take when needed.
  struct BlockCard {
    std::size_t at = 0, size = 0;
    int lines = 1;
    std::size_t second = 0;
  };
  BlockCard blockCard_;
  bool columnsInBlock_ = false;
  int infinite_ = 0, notANumber_ = 0;
  std::string writing_;                       // the file written
  std::string target_;                        // the name it takes at commit(); empty when written in place
  int lockFd_ = -1;                           // holds the lock of the file of openReplacing
  std::ostream* sink_ = nullptr;              // where a stand-in writes instead of a file
  CReadCapture* capture_ = nullptr;           // a stand-in's capture
  const zepstream* captureTarget_ = nullptr;  // the stream a stand-in stands for
};

// The process-wide information (.mlg) and error (.err) streams.
extern zepstream infoStream;
extern zepstream errorStream;
