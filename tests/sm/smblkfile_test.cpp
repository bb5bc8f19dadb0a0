// Block files of fixed 1024-word blocks behind the 40-buffer cache, and the
// interpreter's small services: wildcards, number texts, temporary names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sm/execute/smexe.h"
#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smblkfile.h"
#include "sm/misc/smutil.h"
#include "sm/symfunc/smsymtab.h"

namespace {

// The directory comes from KRV_TEST_TMP, or from /tmp when that variable is unset or empty. The
// result of mkdir is ignored, so a directory that is already there is no error. The returned path
// ends in a slash: callers append a bare file name to it.
std::string smBlkScratchDir() {
  const char* base = std::getenv("KRV_TEST_TMP");
  const std::string dir = std::string(base && *base ? base : "/tmp") + "/smblk";
  ::mkdir(dir.c_str(), 0755);
  return dir + "/";
}

// Removes what an earlier run or case left under the same name, so a test that opens the path
// starts without a file. A failing remove, as for a file that does not exist, is ignored.
std::string smBlkScratch(const std::string& name) {
  const std::string path = smBlkScratchDir() + name;
  std::remove(path.c_str());
  return path;
}

// Reads the file in words of the host's byte order, past the block file functions, so a test sees
// what is really on disk. A tail shorter than four bytes fails the read and is dropped.
std::vector<std::int32_t> smBlkFileWords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int32_t> words;
  std::int32_t w;
  while (in.read(reinterpret_cast<char*>(&w), 4)) words.push_back(w);
  return words;
}

TEST(SmBlkFile, NewEmptyFileHoldsOneBlockWithItsHeader) {
  const std::string path = smBlkScratch("empty.blk");
  int entry = -1;
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RWN", &entry), 0);
  ASSERT_EQ(SmBlkClose(entry, ""), 0);
  const std::vector<std::int32_t> words = smBlkFileWords(path);
  // Even with no data written, closing leaves one whole block on disk: 1024 words of 4 bytes.
  ASSERT_EQ(words.size(), 1024u);
  EXPECT_EQ(words[0], 1003);
  // Header word 2 is the end of the data in bytes, 0 here. Word 3 is the index of the last word in
  // the file, so one block gives 1024 - 1 = 1023.
  EXPECT_EQ(words[2], 0);
  EXPECT_EQ(words[3], 1023);
}

// A negative seek is refused with 8101002; reading far past the last block
// gives zeros without an error.
TEST(SmBlkFile, NegativeSeeksAreRefusedAndReadsPastTheEndGiveZeros) {
  const std::string path = smBlkScratch("pastend.blk");
  int entry = -1;
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RWN", &entry), 0);
  EXPECT_EQ(SmBlkSeek(entry, -1), SM_BLK_STS_NEGATIVE_SEEK);
  // Seek positions are byte offsets into the data, hence the factor 4: word 5000 lies several
  // blocks behind the single block of a new file.
  ASSERT_EQ(SmBlkSeek(entry, 5000 * 4), 0);
  // Filled with 7 so that the zeros below must have been stored by the read.
  std::int32_t words[4] = {7, 7, 7, 7};
  EXPECT_EQ(SmBlkReadWords(entry, 4, words), 0);
  for (std::int32_t w : words) EXPECT_EQ(w, 0);
  ASSERT_EQ(SmBlkClose(entry, ""), 0);
  std::remove(path.c_str());
}

TEST(SmBlkFile, ByteWritesCountTheEndInWordsAndKeepThePositionInsideAWord) {
  const std::string path = smBlkScratch("bytes.blk");
  int entry = -1;
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RWN", &entry), 0);
  // Ten bytes fill two words and half of a third, which makes the end of data and the position
  // differ.
  ASSERT_EQ(SmBlkWriteBytes(entry, 10, "0123456789"), 0);
  int offset = -1;
  SmBlkTell(entry, &offset);
  // The data starts behind 40 header words: 10 / 4 = 2 whole words give word 40 + 2, and the
  // remainder 2 is the byte in it.
  EXPECT_EQ(offset, 10);  // word 42, byte 2
  // The end is rounded up to whole words: 10 bytes need 3 words, so 12.
  EXPECT_EQ(SmBlkHeaderWord(entry, 2), 12);
  EXPECT_EQ(SmBlkSeek(entry, -1), SM_BLK_STS_NEGATIVE_SEEK);
  // A partial word keeps its other bytes.
  ASSERT_EQ(SmBlkSeek(entry, 3), 0);
  // Offsets 3 and 4 are the last byte of one word and the first byte of the next, so this short
  // write has to merge into two words.
  ASSERT_EQ(SmBlkWriteBytes(entry, 2, "xy"), 0);
  // One byte more than is read, all zero, so the text is terminated for the string comparison.
  char back[11] = {};
  ASSERT_EQ(SmBlkSeek(entry, 0), 0);
  ASSERT_EQ(SmBlkReadBytes(entry, 10, back), 0);
  EXPECT_STREQ(back, "012xy56789");
  SmBlkClose(entry, "D");
}

// Rounding shows in one of the three transfers. One byte written at offset 1 ends at 2, and with
// rounding on the position moves up to 4. Two bytes from offset 0, the start of a word, stay at 2
// in both settings, and six bytes from offset 2 end on the word boundary 8 anyway.
TEST(SmBlkFile, ByteRoundingMovesAShortTransferToTheNextWord) {
  struct Case {
    int rounding;
    int at;
    int bytes;
    int after;
  };
  const Case cases[] = {{0, 1, 1, 2}, {1, 1, 1, 4}, {0, 0, 2, 2}, {1, 0, 2, 2}, {0, 2, 6, 8}, {1, 2, 6, 8}};
  for (const Case& c : cases) {
    const std::string path = smBlkScratch("round.blk");
    int entry = -1;
    ASSERT_EQ(SmBlkOpen(path.c_str(), "RWN", &entry), 0);
    ASSERT_EQ(SmBlkSetByteRounding(entry, c.rounding), 0);
    SmBlkSeek(entry, c.at);
    // The source holds eight characters, enough for the longest transfer of six.
    ASSERT_EQ(SmBlkWriteBytes(entry, c.bytes, "abcdefgh"), 0);
    int offset = -1;
    SmBlkTell(entry, &offset);
    EXPECT_EQ(offset, c.after) << c.rounding << " " << c.at << " " << c.bytes;
    SmBlkClose(entry, "D");
  }
  // The setting belongs to an open entry, so a number without an open file is refused instead of
  // being kept for a later open.
  EXPECT_EQ(SmBlkSetByteRounding(3, 1), SM_BLK_STS_NOT_OPEN);
}

TEST(SmBlkFile, DataBeyondTheCacheSurvivesEvictionAndReopening) {
  const std::string path = smBlkScratch("big.blk");
  // With the 40 header words in front, the data reaches into a 46th block, so some of the 40
  // buffers must be written out and reused while the write is still running.
  const int words = 45 * 1024;  // more blocks than the cache holds
  std::vector<std::int32_t> data(words);
  // Each word gets a value of its own and none is zero, so a swapped, stale or zero-filled block
  // shows up in the comparison.
  for (int i = 0; i < words; ++i) data[i] = i * 7 + 1;
  int entry = -1;
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RWN", &entry), 0);
  ASSERT_EQ(SmBlkWriteWords(entry, words, data.data()), 0);
  std::vector<std::int32_t> back(words);
  // Going back to the start asks for blocks that had to leave the cache during the write, so they
  // are read from disk again.
  ASSERT_EQ(SmBlkSeek(entry, 0), 0);
  ASSERT_EQ(SmBlkReadWords(entry, words, back.data()), 0);
  EXPECT_EQ(back, data);
  ASSERT_EQ(SmBlkClose(entry, ""), 0);

  ASSERT_EQ(SmBlkOpen(path.c_str(), "ROW", &entry), 0);
  // The end of data was saved in the header: 46080 words * 4 = 184320 bytes.
  EXPECT_EQ(SmBlkHeaderWord(entry, 2), words * 4);
  // Cleared so that the next comparison cannot pass on what the first read left here. No seek is
  // needed after it, since a newly opened file is positioned at the start of the data.
  std::fill(back.begin(), back.end(), 0);
  ASSERT_EQ(SmBlkReadWords(entry, words, back.data()), 0);
  EXPECT_EQ(back, data);
  // Past the last block: zeros, no error.
  std::int32_t tail[4] = {9, 9, 9, 9};
  // Byte 245760 is well behind the end of the data at 184320.
  ASSERT_EQ(SmBlkSeek(entry, 60 * 4096), 0);
  EXPECT_EQ(SmBlkReadWords(entry, 4, tail), 0);
  // The OR of the four words is zero only when each of them is zero.
  EXPECT_EQ(tail[0] | tail[1] | tail[2] | tail[3], 0);
  SmBlkClose(entry, "D");
}

TEST(SmBlkFile, HeaderVersionsAndClientFields) {
  const std::string path = smBlkScratch("info.blk");
  int entry = -1;
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RWN", &entry), 0);
  const std::int32_t client[5] = {1, 2, 3, 4, 5};
  // The kind, title and five client words are set while the file is open and checked after a close
  // and a new open, so they must have gone through the header on disk.
  SmBlkSetInfo(entry, 33, "A title", client);
  ASSERT_EQ(SmBlkClose(entry, ""), 0);
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RO", &entry), 0);
  int kind = 0;
  char title[80], created[16], modified[16];
  std::int32_t words[5] = {};
  SmBlkGetInfo(entry, &kind, title, created, modified, words);
  EXPECT_EQ(kind, 33);
  EXPECT_STREQ(title, "A title");
  // The creation time is a text of 14 characters, which leaves room for the terminator in the
  // 16-byte buffer.
  EXPECT_EQ(std::string(created).size(), 14u);
  EXPECT_EQ(words[4], 5);
  SmBlkClose(entry, "");

  // Version 1002 counts its last word in units of 2048 words.
  std::vector<std::int32_t> header(1024, 0);
  header[0] = 1002;
  // Last unit 1 means two units, 0 and 1: (1 + 1) * 2048 - 1 = 4095, the value expected in word 3
  // below.
  header[3] = 1;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), 4096);
  }
  ASSERT_EQ(SmBlkOpen(path.c_str(), "RO", &entry), 0);
  // An old header is converted while opening: the caller sees version 1003 and a last word counted
  // in words, even with the file opened as "RO".
  EXPECT_EQ(SmBlkHeaderWord(entry, 0), 1003);
  EXPECT_EQ(SmBlkHeaderWord(entry, 3), 4095);
  SmBlkClose(entry, "");
  header[0] = 999;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), 4096);
  }
  EXPECT_EQ(SmBlkOpen(path.c_str(), "RO", &entry), SM_BLK_STS_BAD_VERSION);
  EXPECT_EQ(SmBlkOpen((path + ".missing").c_str(), "RO", &entry), SM_OS_STS_OPEN_FAILED);
  // The file at this path still has the refused version 999, yet the mode error is what comes
  // back: the mode is judged before the header.
  EXPECT_EQ(SmBlkOpen(path.c_str(), "R", &entry), SM_OS_STS_BAD_MODE);
}

TEST(SmBlkFile, TheOperatingSystemTableHoldsTenFiles) {
  // The library files the interpreter keeps open (a search library, the
  // temporary library of evicted functions) are closed first.
  SmLibReleaseAll();
  std::vector<int> entries;
  int status = 0;
  // One attempt more than the table has room for. The loop stops at the first failure, so the
  // status checked below is that of the eleventh open.
  for (int i = 0; i < 11 && status == 0; ++i) {
    int entry = -1;
    status = SmBlkOpen(smBlkScratch("many" + std::to_string(i)).c_str(), "RWN", &entry);
    if (status == 0) entries.push_back(entry);
  }
  EXPECT_EQ(status, SM_OS_STS_NO_ENTRY);
  EXPECT_EQ(entries.size(), 10u);
  // The table is shared by the whole process, so entries left open here would be missing for later
  // tests.
  for (int entry : entries) EXPECT_EQ(SmBlkClose(entry, "D"), 0);
}

TEST(SmUtil, PatternMatching) {
  struct Case {
    const char* text;
    const char* pattern;
    int mode;
    int match;
  };
  // Mode 1 has "?" as the single wildcard and mode 2 has "%", and in mode 2 "?" is an ordinary
  // character. For "ab.c.def" with "*.def" in mode 2 the star may take only "ab", and ".def" does
  // not match ".c.def". For "abcbc" with "*bc" the first "bc" leaves text over, so the star has to
  // be extended to "abc".
  const Case cases[] = {
      {"abc.def", "*.def", 2, 1}, {"ab.c.def", "*.def", 2, 0}, {"ab.c.def", "*.def", 1, 1}, {"abc", "a?c", 1, 1},
      {"ac", "a?c", 1, 0},        {"abc", "a%c", 2, 1},        {"abc", "a?c", 2, 0},        {"ABC", "abc", 1, 0},
      {"anything", "*", 2, 1},    {"abcbc", "*bc", 1, 1},      {"abcx", "a*c", 1, 0},       {"", "*x", 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SmStrPatternMatch(c.text, c.pattern, c.mode), c.match) << c.text << " " << c.pattern << " " << c.mode;
}

// The wildcard rules stated directly: a star at the pattern's end takes the
// rest of the text; any other star takes a run of characters, without "."
// in mode 2; the single wildcard takes one character; a pattern whose
// twentieth star is not its last character matches nothing.
bool smPatternReference(const std::string& text, size_t i, const std::string& pattern, size_t j, int mode) {
  if (j == pattern.size()) return i == text.size();
  // Any mode other than 2 counts as mode 1 here, which covers the mode 0 of the random test.
  const char single = mode == 2 ? '%' : '?';
  const char p = pattern[j];
  if (p == '*') {
    if (j + 1 == pattern.size()) return true;
    // Tries each length of the star's run, beginning with none. With "*.c" on "ab.c" the rest
    // fails at k = 0 and 1 and matches at k = 2. The rest is tried before the stop at ".", so in
    // mode 2 a pattern's own "." can still match the one that ends the run.
    for (size_t k = i;; ++k) {
      if (smPatternReference(text, k, pattern, j + 1, mode)) return true;
      if (k == text.size() || (mode == 2 && text[k] == '.')) return false;
    }
  }
  // Must come before text[i] is compared: a pattern character other than a star needs a text
  // character to take.
  if (i == text.size()) return false;
  return (p == single || p == text[i]) && smPatternReference(text, i + 1, pattern, j + 1, mode);
}

// Adds the star limit, which the recursive reference does not count. The twentieth star is
// accepted when nothing follows it.
int smPatternExpected(const std::string& text, const std::string& pattern, int mode) {
  if (pattern == "*") return 1;
  int stars = 0;
  for (size_t j = 0; j < pattern.size(); ++j)
    if (pattern[j] == '*' && ++stars == 20 && j + 1 < pattern.size()) return 0;
  return smPatternReference(text, 0, pattern, 0, mode) ? 1 : 0;
}

TEST(SmUtil, PatternMatchingAgreesWithTheRulesOnRandomPatterns) {
  const char textChars[] = {'a', 'b', '.', '?', '%'};
  // The star is listed twice to make it the most frequent character, two of seven draws.
  const char patternChars[] = {'a', 'b', '.', '?', '%', '*', '*'};
  for (unsigned seed : {1u, 7u, 42u, 2026u}) {
    unsigned state = seed;
    const auto next = [&state](unsigned n) {
      // Unsigned arithmetic wraps, so a seed gives the same sequence on each run. The result is
      // taken from the upper bits, because the low bits of such a generator repeat after short
      // periods.
      state = state * 1103515245u + 12345u;
      return (state >> 16) % n;
    };
    for (int round = 0; round < 3000; ++round) {
      std::string text, pattern;
      for (unsigned k = next(9); k > 0; --k) text += textChars[next(sizeof textChars)];
      // At most seven characters, so the limit of twenty stars is never reached here; the next
      // test covers it.
      for (unsigned k = next(8); k > 0; --k) pattern += patternChars[next(sizeof patternChars)];
      const int mode = static_cast<int>(next(3));
      EXPECT_EQ(SmStrPatternMatch(text.c_str(), pattern.c_str(), mode), smPatternExpected(text, pattern, mode))
          << "text \"" << text << "\" pattern \"" << pattern << "\" mode " << mode << " seed " << seed;
    }
  }
}

// Patterns that make a backtracking matcher try every way of splitting the
// text between the stars, and the star limit.
TEST(SmUtil, PatternMatchingOfManyStars) {
  std::string stars;
  for (int i = 0; i < 13; ++i) stars += "*a";
  const std::string as(54, 'a');
  // Without a "b" in the text nothing can match, but plain backtracking would go through the ways
  // of placing 13 letters among 54, more than a trillion.
  EXPECT_EQ(SmStrPatternMatch(as.c_str(), (stars + "*b").c_str(), 1), 0);
  EXPECT_EQ(SmStrPatternMatch((as + "b").c_str(), (stars + "*b").c_str(), 1), 1);
  EXPECT_EQ(SmStrPatternMatch((as + "b").c_str(), (stars + "*b").c_str(), 2), 1);
  // The "." stands between the last "a" and the "b". In mode 2 no star may take it, while in mode
  // 1 the last star does.
  EXPECT_EQ(SmStrPatternMatch((as + ".b").c_str(), (stars + "*b").c_str(), 2), 0);
  EXPECT_EQ(SmStrPatternMatch((as + ".b").c_str(), (stars + "*b").c_str(), 1), 1);
  // 1,000 bytes of pattern against 2,000 characters of text.
  std::string longPattern, longText(2000, 'a');
  // 499 pairs make 998 bytes, and "*b" fills up the 1,000. In mode 1 the "%" is an ordinary
  // character and in mode 2 the "?" is, so a text of nothing but "a" cannot match in either mode.
  for (int i = 0; i < 499; ++i) longPattern += i % 2 ? "%a" : "?a";
  EXPECT_EQ(SmStrPatternMatch(longText.c_str(), (longPattern + "*b").c_str(), 1), 0);
  EXPECT_EQ(SmStrPatternMatch(longText.c_str(), (longPattern + "*").c_str(), 2), 0);
  std::string nineteen, twenty;
  for (int i = 0; i < 19; ++i) nineteen += "*x";
  twenty = nineteen + "*x";
  std::string text;
  // 25 letters are enough for twenty "*x" pairs, so the 0 for twenty stars can only come from the
  // limit.
  for (int i = 0; i < 25; ++i) text += "x";
  EXPECT_EQ(SmStrPatternMatch(text.c_str(), nineteen.c_str(), 1), 1);
  EXPECT_EQ(SmStrPatternMatch(text.c_str(), twenty.c_str(), 1), 0);
  EXPECT_EQ(SmStrPatternMatch(text.c_str(), (nineteen + "*").c_str(), 1), 1);
}

TEST(SmUtil, IntegerAndRealTexts) {
  struct Case {
    const char* text;
    int integer;
    int real;
  };
  // Status 0 means accepted. Blanks in front are allowed but one behind the digits gives 3, and a
  // blank text is accepted as an integer but gives 3 as a real.
  const Case cases[] = {
      {"  12", 0, 0},
      {"+ 5", 2, 2},
      {"12x", 3, 3},
      {"12 ", 3, 3},
      {"   ", 0, 3},
      {"1.5e3", 2, 0},
      {"-.5", 2, 0},
      {"1.2.3", 2, 4},
      {"1e", 2, 2},
      {"-", 2, 2},
      // An exponent needs digits before it.
      {"e5", 1, 1},
      {".e5", 1, 2},
      {"-E2", 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SmCheckIntegerText(c.text), c.integer) << c.text;
    EXPECT_EQ(SmCheckRealText(c.text), c.real) << c.text;
  }
  EXPECT_EQ(SmIsIntegerText("-42"), 1);
  EXPECT_EQ(SmIsRealText("2.5D-3"), 1);
  char buffer[32];
  SmRealText("%0.8G", 3.0, buffer, sizeof buffer);
  // printf's G format alone would give "3"; the point is added so that the text still reads as a
  // real.
  EXPECT_STREQ(buffer, "3.");
  SmRealText("%0.8G", 0.5, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "0.5");
  EXPECT_EQ(SmSpanChars("aabbc", "ab"), 4);
  // The last argument is the shortest abbreviation: "lib" has the three letters needed and "li"
  // does not, while "libraryx" is longer than the keyword. Case is ignored.
  EXPECT_EQ(SmKeywordMatch("lib", "LIBRARY", 3), 1);
  EXPECT_EQ(SmKeywordMatch("li", "LIBRARY", 3), 0);
  EXPECT_EQ(SmKeywordMatch("libraryx", "LIBRARY", 3), 0);
  char lower[] = "AbC";
  // Only the first two characters are converted, so the "C" stays.
  SmStrToLower(lower, 2);
  EXPECT_STREQ(lower, "abC");
}

TEST(SmUtil, TemporaryNamesSkipExistingFiles) {
  const std::string dir = smBlkScratchDir();
  ::setenv("KV8_TMP_DIRECTORY", dir.substr(0, dir.size() - 1).c_str(), 1);
  SmTempFileReset(2222);
  char name[512];
  ASSERT_EQ(SmTempFileName("kvstmp", "plb", "S", sizeof name, name), 0);
  const std::string pid = std::to_string(::getpid());
  // A name is the directory, the prefix, the counter, the process number and the extension.
  EXPECT_EQ(std::string(name), dir + "kvstmp2222" + pid + ".plb");
  // The next name that exists already is passed over.
  { std::ofstream(dir + "kvstmp2223" + pid + ".tmp") << "x"; }
  // The counter runs on across both functions and extensions: it stands at 2223, finds that file
  // present and goes on to 2224.
  ASSERT_EQ(SmTempFileNameTmp("kvstmp", "s", sizeof name, name), 0);
  EXPECT_EQ(std::string(name), dir + "kvstmp2224" + pid + ".tmp");
  EXPECT_EQ(SmFileDelete((dir + "kvstmp2223" + pid + ".tmp").c_str()), 0);
  // Deleting a file that is already gone gives a status of its own.
  EXPECT_EQ(SmFileDelete((dir + "kvstmp2223" + pid + ".tmp").c_str()), 8103007);
  // Eight bytes cannot hold the name, which gives a status instead of a cut name.
  EXPECT_EQ(SmTempFileName("kvstmp", "plb", "", 8, name), 8103004);
  ::unsetenv("KV8_TMP_DIRECTORY");
  SmTempFileReset(2222);
}

TEST(SmUtil, TemporaryStringsAndExpandedAssignment) {
  SmInit();
  SmValue cell;
  SmSymbInit(&cell);
  SmSymbMakeString(&cell, 12);
  EXPECT_EQ(cell.storageClass, SM_CLASS_TEMPORARY);
  EXPECT_EQ(cell.dataType, SM_TYPE_STRING);
  EXPECT_EQ(cell.maxLen, 12);
  ASSERT_NE(cell.value.p, nullptr);
  EXPECT_STREQ(static_cast<char*>(cell.value.p), "");
  SmExeTempFreeGlobal();

  SmExecString("GLOBAL STRING util_text[20]", nullptr);
  SmValue* target = SmSymbFindGlobal("util_text");
  ASSERT_NE(target, nullptr);
  // The part between backquotes is evaluated as an expression and its text put in place: 1 + 2
  // gives "3", so "a3b".
  SmAssignStringExpanded(target, "a`1 + 2`b");
  EXPECT_STREQ(static_cast<char*>(SmSymbDataPtr(target)), "a3b");
  SmAssignStringExpanded(target, "plain");
  EXPECT_STREQ(static_cast<char*>(SmSymbDataPtr(target)), "plain");
  SmSymbDeleteGlobal("util_text");
}

}  // namespace
