// Compiled functions stored in library and object files and loaded again:
// the file layouts, the LIBRARY, PATH, INPUT and TRACE commands, and the
// "!!" directives driving them from scripts with files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sm/interface/smexec.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smlib.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/smvalue.h"
#include "sm/misc/smblkfile.h"
#include "sm/parser/smcode.h"
#include "sm/parser/smdirective.h"
#include "sm/symfunc/smclass.h"
#include "sm/symfunc/smfunc.h"
#include "sm/symfunc/smfunctab.h"
#include "sm/symfunc/smsymb.h"
#include "sm/symfunc/smsymtab.h"
#include "utilities/io/filename.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"

namespace {

// Destination of the capture hook. Null means captured text is dropped. It points at a caller's
// local vector, so whoever sets it must set it back to null before that vector goes out of scope.
std::vector<std::string>* smLibLines = nullptr;

// The hook type carries no context argument, so the text reaches its reader through smLibLines. A
// null text is recorded as an empty line, which keeps the line counts and positions that tests
// compare.
void smLibCapture(const char* text) {
  if (smLibLines) smLibLines->push_back(text ? text : "");
}

// A fresh scratch directory for one test.
std::string smLibDir(const std::string& name) {
  const char* base = std::getenv("KRV_TEST_TMP");
  // An unset variable and an empty one both fall back to /tmp. The mkdir results are not looked
  // at, so a directory left by an earlier run is reused together with its files. That is why the
  // tests remove their library files before writing them.
  const std::string root = std::string(base && *base ? base : "/tmp") + "/smlib";
  ::mkdir(root.c_str(), 0755);
  const std::string dir = root + "/" + name;
  ::mkdir(dir.c_str(), 0755);
  // The trailing slash lets callers append a bare file name.
  return dir + "/";
}

// Replaces any earlier content. The stream closes when the function returns, so the text is on
// disk before a script opens the file.
void smLibWriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

// Runs text as a script and returns, in order, the lines sent to the message and info hooks while
// it ran. The previous hooks are put back afterwards.
std::vector<std::string> smLibRun(const std::string& text) {
  SmInit();
  std::vector<std::string> lines;
  smLibLines = &lines;
  UiTextHook old = UiSetMessageHook(smLibCapture);
  UiTextHook oldInfo = UiSetInfoHook(smLibCapture);
  // Cleared before the run so that SmMsgLastCode() afterwards speaks for this script alone; tests
  // read 0 as "no message raised".
  SmMsgLastClear();
  SmExecString(text.c_str(), nullptr);
  UiSetInfoHook(oldInfo);
  UiSetMessageHook(old);
  smLibLines = nullptr;
  return lines;
}

// A substring match: wanted may be part of a longer line, and leading blanks in it count, which
// some tests use to tell similar lines apart.
bool smLibHasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& line : lines)
    if (line.find(wanted) != std::string::npos) return true;
  return false;
}

// Evaluates an expression to an integer. It neither captures output nor clears the last message
// code, so a test that checks the code after it must clear the code itself. Any result that is not
// an integer, as when the call failed, comes back as -999.
int smLibInt(const std::string& expression) {
  SmValue result;
  SmSymbInit(&result);
  SmExecString(expression.c_str(), &result);
  const int value = (result.dataType & SM_TYPE_MASK) == SM_TYPE_INTEGER ? result.value.i : -999;
  SmSymbFree(&result);
  return value;
}

// String counterpart of smLibInt: a result of another type, or a null pointer, gives an empty
// string. The characters are copied into text before SmSymbFree releases the value.
std::string smLibText(const std::string& expression) {
  SmValue result;
  SmSymbInit(&result);
  SmExecString(expression.c_str(), &result);
  std::string text;
  if ((result.dataType & SM_TYPE_MASK) == SM_TYPE_STRING && result.value.p) text = static_cast<char*>(result.value.p);
  SmSymbFree(&result);
  return text;
}

// Reads a file as 4-byte words in the host's byte order. A file that cannot be opened gives an
// empty vector, and a trailing piece shorter than 4 bytes is dropped.
std::vector<std::int32_t> smLibFileWords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::int32_t> words;
  std::int32_t w;
  while (in.read(reinterpret_cast<char*>(&w), 4)) words.push_back(w);
  return words;
}

// Data word at a data byte offset of a block file.
std::int32_t smLibDataWord(const std::vector<std::int32_t>& words, int offset) {
  // The data area starts at byte 160 of the file, so data offset 12 is word (160 + 12) / 4 = 43.
  // Offsets must be multiples of 4; one past the end makes at() throw instead of reading stray
  // memory.
  return words.at(static_cast<size_t>((160 + offset) / 4));
}

// The library search list, the function table and the script path belong to the whole process, not
// to a test. They are reset both before and after each case, so neither the order of the tests nor
// a case that stops early affects the next one.
class SmLibraryTest : public ::testing::Test {
 protected:
  // Every case starts from the script path that "!!path none" gives, whatever earlier tests left.
  void SetUp() override {
    SmInit();
    SmSetLibrary("NONE", "");
    SmFuncClear(nullptr);
    UtlInitScriptPath(2);
    // The cases call functions a, b and c: globals of those names that
    // earlier tests declared would hide them.
    for (const char* name : {"a", "b", "c"}) SmSymbDeleteGlobal(name);
  }
  void TearDown() override {
    SmSetLibrary("NONE", "");
    SmFuncClear(nullptr);
    UtlInitScriptPath(2);
  }

  // A context open for writing on the library or object file at path.
  static void openForWriting(SmLibrary* lib, const std::string& path, int objectMode, int size) {
    // The writing flag must be set between SmLibInit, which prepares the context, and the open. A
    // size of 0 gives a directory that grows; a positive size fixes the number of entries. A
    // failed ASSERT here leaves only this helper, not the calling test.
    SmLibInit(lib, path.c_str(), objectMode);
    lib->flags |= SM_LIB_WRITING;
    int created = 0;
    ASSERT_EQ(SmLibOpenOrCreate(lib, size, &created), 0);
  }

  // Compiles the definitions and returns the installed record of name.
  static SmFunction* compiled(const std::string& definitions, const char* name) {
    // The captured lines are discarded. A definition that did not compile shows up as a null
    // record, which callers assert against. Callers use the record before they call SmFuncClear.
    smLibRun(definitions);
    return SmFuncFind(name);
  }
};

// The functions cover what an entry has to carry: a static scalar, a static array with initial
// values, a local array, a string static and a call to a function defined later. For lib_scale(3)
// the first call gives t(1) = w(2) = 5 and calls = 11, so the result is 15 + 11 + 100 = 126.
const char* const smLibSource =
    "FUNCTION lib_scale(x)\n"
    "  INTEGER x\n"
    "  STATIC INTEGER calls = 10\n"
    "  STATIC INTEGER w(3) = 4, 5, 6\n"
    "  INTEGER t(2)\n"
    "  t(1) = w(2)\n"
    "  calls += 1\n"
    "  RETURN x * t(1) + calls + lib_helper(0)\n"
    "END FUNCTION\n"
    "FUNCTION lib_helper(n)\n"
    "  INTEGER n\n"
    "  RETURN n + 100\n"
    "END FUNCTION\n"
    "FUNCTION lib_label()\n"
    "  STATIC STRING tag[8] = \"ab\"\n"
    "  STRING s[20]\n"
    "  s = tag // \"-cd\"\n"
    "  RETURN s\n"
    "END FUNCTION\n";

TEST_F(SmLibraryTest, FunctionsCompiledIntoALibraryRunFromItThroughTheSearchList) {
  const std::string dir = smLibDir("compile");
  smLibWriteFile(dir + "src.kvs", smLibSource);
  // With no file present the compile has to create the library; the second compile further down
  // finds it and replaces entries instead.
  std::remove((dir + "mylib.plb").c_str());
  std::vector<std::string> lines = smLibRun("!!compile '" + dir + "src.kvs' into '" + dir + "mylib'");
  EXPECT_EQ(SmMsgLastCode(), 0) << (lines.empty() ? "" : lines.back());
  EXPECT_TRUE(FileIsFile((dir + "mylib.plb").c_str()));
  // Written to the file, not installed.
  EXPECT_EQ(SmFuncFind("lib_scale"), nullptr);
  // The compile mode must end with the directive, or later definitions would go on being written
  // to the library instead of memory.
  EXPECT_FALSE(SmCompileIntoActive());

  lines = smLibRun("!!library '" + dir + "mylib'");
  ASSERT_EQ(SmLibSearchCount(), 1);
  EXPECT_EQ(smLibInt("lib_scale(3)"), 3 * 5 + 11 + 100);
  EXPECT_EQ(smLibInt("lib_scale(3)"), 3 * 5 + 12 + 100);  // the static keeps counting
  EXPECT_EQ(smLibText("lib_label()"), "ab-cd");
  // Nothing called lib_helper directly: it was loaded because lib_scale calls it.
  ASSERT_NE(SmFuncFind("lib_helper"), nullptr);

  // Cleared from memory, the function comes back from the library with its
  // static at the stored value.
  lines = smLibRun("!!cle function lib_scale lib_helper");
  EXPECT_TRUE(smLibHasLine(lines, "Cleared memory function lib_scale"));
  EXPECT_TRUE(smLibHasLine(lines, "Cleared memory function lib_helper"));
  EXPECT_EQ(SmFuncFind("lib_helper"), nullptr);
  // The reloaded static starts from 10 again, so the result is 5 + 11 + 100 = 116. Had the count
  // survived the clearing, this third call would give 5 + 13 + 100 = 118.
  EXPECT_EQ(smLibInt("lib_scale(1)"), 5 + 11 + 100);

  lines = smLibRun("!!library list '" + dir + "mylib'");
  EXPECT_TRUE(smLibHasLine(lines, "Contents of library " + dir + "mylib"));
  // The total is the size of the directory, not the number of functions: the source defines three,
  // and the report says 64.
  EXPECT_TRUE(smLibHasLine(lines, "Total entries in library is 64"));
  EXPECT_TRUE(smLibHasLine(lines, "   LIB_SCALE"));
  lines = smLibRun("!!library list '" + dir + "mylib', lib_label, nothere");
  EXPECT_TRUE(smLibHasLine(lines, "Selected contents of library"));
  EXPECT_TRUE(smLibHasLine(lines, "   LIB_LABEL"));
  // A stored function is listed in upper case, while a name that is not found is echoed as it was
  // typed.
  EXPECT_TRUE(smLibHasLine(lines, "***Not Found***          nothere"));

  // Compiling again appends to the library, replacing the functions.
  lines = smLibRun("!!compile '" + dir + "src.kvs' into '" + dir + "mylib'");
  EXPECT_TRUE(smLibHasLine(lines, "Replacing function lib_scale in library"));
  lines = smLibRun("!!library rehash");
  EXPECT_EQ(smLibInt("lib_helper(1)"), 101);
}

// Follows two functions from source to an object file, checks that file word by word, merges it
// into a library and runs them from there. The second half covers INPUT, with and without its
// noerror word.
TEST_F(SmLibraryTest, ObjectFilesMergeIntoLibrariesAndInputRunsSourceFiles) {
  const std::string dir = smLibDir("object");
  smLibWriteFile(dir + "obj.kvs",
                 "FUNCTION obj_one()\n  RETURN 1\nEND FUNCTION\nFUNCTION obj_two()\n"
                 "  RETURN obj_one() + 1\nEND FUNCTION\n");
  std::remove((dir + "objs.pob").c_str());
  std::remove((dir + "merged.plb").c_str());
  smLibRun("!!compile '" + dir + "obj.kvs' into object '" + dir + "objs'");
  EXPECT_EQ(SmMsgLastCode(), 0);
  const std::vector<std::int32_t> words = smLibFileWords(dir + "objs.pob");
  // The highest fixed word read below is data offset 12, word 43 of the file, so at least 44 words
  // are needed.
  ASSERT_GT(words.size(), 43u);
  EXPECT_EQ(words[1], SM_LIB_KIND_OBJECT);
  EXPECT_EQ(smLibDataWord(words, 4), SM_OBJ_KIND);
  EXPECT_EQ(smLibDataWord(words, 8), 2);
  // The entries of an object file form a chain of data offsets. The word at 12 leads to the link
  // of the second entry, the word there leads to the end, and the word at the end is 0. Data word
  // 0 holds that same end position.
  const int second = smLibDataWord(words, 12);
  const int end = smLibDataWord(words, second);
  EXPECT_EQ(smLibDataWord(words, end), 0);
  EXPECT_EQ(smLibDataWord(words, 0), end);

  std::vector<std::string> lines = smLibRun("!!library merge '" + dir + "objs', '" + dir + "merged'");
  EXPECT_TRUE(smLibHasLine(lines, "2 entries merged into library " + dir + "merged"));
  const std::vector<std::int32_t> merged = smLibFileWords(dir + "merged.plb");
  // The merge had to create its target. Data word 8 is 256 in the new library although two entries
  // went in, whereas in the object file the same word was 2.
  EXPECT_EQ(smLibDataWord(merged, 8), 256);
  smLibRun("!!library add '" + dir + "merged'");
  // obj_two calls obj_one, so the answer 1 + 1 = 2 needs both merged entries to load.
  EXPECT_EQ(smLibInt("obj_two()"), 2);

  // INPUT runs a source file's statements where the directive stands.
  smLibWriteFile(dir + "more.kvs", "GLOBAL INTEGER from_input\nfrom_input = obj_two() * 10\n");
  // The statement after the directive uses the global that the file declares, so the file must
  // have run completely by then: obj_two() * 10 = 20, and 20 + 1 = 21.
  smLibRun("!!input '" + dir + "more'\nGLOBAL INTEGER after\nafter = from_input + 1");
  EXPECT_EQ(smLibInt("after"), 21);
  // With noerror a missing file raises no message at all; the same directive without it ends in
  // 7000027.
  smLibRun("!!input '" + dir + "absent' noerror");
  EXPECT_EQ(SmMsgLastCode(), 0);
  smLibRun("!!input '" + dir + "absent'");
  EXPECT_EQ(SmMsgLastCode(), 7000027);
}

// Builds a chain in which n0 reads n1, n1 reads n2 and so on to n12. Unlimited nesting would run
// 13 files. The test requires the refusal and a count from 7 to 11, without fixing the exact
// number of levels.
TEST_F(SmLibraryTest, InputNestedBeyondTheLevelsIsRefused) {
  const std::string dir = smLibDir("nest");
  for (int i = 0; i < 12; ++i) {
    std::ostringstream text;
    // The count is raised before the next file is asked for, so a file is counted even when the
    // one it names is refused. nest_count is therefore the number of files that ran.
    text << "nest_count = nest_count + 1\n!!input '" << dir << "n" << i + 1 << "'\n";
    smLibWriteFile(dir + "n" + std::to_string(i) + ".kvs", text.str());
  }
  smLibWriteFile(dir + "n12.kvs", "nest_count = nest_count + 1\n");
  const std::vector<std::string> lines = smLibRun("GLOBAL INTEGER nest_count = 0\n!!input '" + dir + "n0'");
  EXPECT_EQ(SmMsgLastCode(), 7000045);
  const int count = smLibInt("nest_count");
  EXPECT_GE(count, 7);
  EXPECT_LT(count, 12);
}

// Checks both kinds of directory: one with a fixed number of entries, which refuses a function too
// many, and one that gains a further block when full, whether the functions come from SmFuncWrite
// or from a merge.
TEST_F(SmLibraryTest, LibraryDirectoriesFixedAndChained) {
  const std::string dir = smLibDir("dirs");
  SmFunction* f = compiled("FUNCTION one()\n  RETURN 1\nEND FUNCTION", "one");
  ASSERT_NE(f, nullptr);
  std::remove((dir + "three.plb").c_str());
  std::remove((dir + "grow.plb").c_str());
  SmLibrary lib;
  openForWriting(&lib, dir + "three", 0, 3);
  // Renaming a copy lets one compiled body be stored under many names while the installed record
  // keeps its own. The writes that use the copy are done before the SmFuncClear further down.
  SmFunction copy = *f;
  for (int i = 0; i < 4; ++i) {
    std::snprintf(copy.name, sizeof copy.name, "f%d", i);
    SmMsgLastClear();
    // The directory was created for 3 entries: f0, f1 and f2 go in, and f3 is refused with
    // 7000057.
    EXPECT_EQ(SmFuncWrite(&lib, &copy), i < 3 ? 0 : 7000057) << i;
  }
  EXPECT_EQ(SmMsgLastCode(), 7000057);
  SmLibRelease(&lib);

  openForWriting(&lib, dir + "grow", 0, 0);
  for (int i = 0; i < 65; ++i) {
    std::snprintf(copy.name, sizeof copy.name, "g%d", i);
    ASSERT_EQ(SmFuncWrite(&lib, &copy), 0) << i;
  }
  // The first block holds 64 entries, so the 65th function, g64, brings in a second block and the
  // count becomes 2 * 64 = 128.
  EXPECT_EQ(SmLibCountEntries(&lib), 128);
  SmLibRelease(&lib);
  SmSetLibrary("ADD", (dir + "grow").c_str());
  // g64 lies in the added block and g0 in the first, so a search has to follow the chain to find
  // both.
  EXPECT_EQ(smLibInt("g64()"), 1);
  EXPECT_EQ(smLibInt("g0()"), 1);

  // Merging into a full chained directory grows it.
  std::remove((dir + "full.plb").c_str());
  openForWriting(&lib, dir + "full", 0, 0);
  // Exactly 64 functions fill the first block, so the three entries merged in from the other
  // library have no free slot until the directory grows.
  for (int i = 0; i < 64; ++i) {
    std::snprintf(copy.name, sizeof copy.name, "h%d", i);
    ASSERT_EQ(SmFuncWrite(&lib, &copy), 0) << i;
  }
  SmLibRelease(&lib);
  EXPECT_EQ(SmLibMerge(0, (dir + "three").c_str(), (dir + "full").c_str()), 0);
  // Dropping the other libraries and the functions in memory leaves the merged file as the one
  // place where f2 and h63 can come from. Each returns 1, hence the sum of 2.
  SmSetLibrary("NONE", "");
  SmFuncClear(nullptr);
  SmSetLibrary("ADD", (dir + "full").c_str());
  EXPECT_EQ(smLibInt("f2()") + smLibInt("h63()"), 2);
}

// Follows the free space inside a library file through a replacement, a deletion and two further
// writes. A freed block is reused before the file grows; freeHead is the start of the first free
// block, or 0 when there is none.
TEST_F(SmLibraryTest, ReplacedAndDeletedFunctionsLeaveSpaceForLaterOnes) {
  const std::string dir = smLibDir("space");
  // The string lengths steer the cases. Taking the tiny function out of the 900-character one's
  // block leaves more than 400 bytes, and taking the 700-character one out of that rest leaves
  // less.
  const std::string filler(900, 'x');
  SmFunction* big = compiled("FUNCTION big()\n  RETURN \"" + filler + "\"\nEND FUNCTION", "big");
  ASSERT_NE(big, nullptr);
  SmFunction* small = compiled("FUNCTION small()\n  RETURN 7\nEND FUNCTION", "small");
  ASSERT_NE(small, nullptr);
  SmFunction* mid = compiled("FUNCTION mid()\n  RETURN \"" + std::string(700, 'm') + "\"\nEND FUNCTION", "mid");
  ASSERT_NE(mid, nullptr);
  std::remove((dir + "space.plb").c_str());
  SmLibrary lib;
  openForWriting(&lib, dir + "space", 0, 8);
  ASSERT_EQ(SmFuncWrite(&lib, big), 0);
  // After a write the context still describes the entry just stored. These three values are the
  // reference for the checks below: where the block began, how long it was, and where unused file
  // space starts.
  const int firstStart = lib.entryStart;
  const int firstSize = lib.byteCount;
  const int freeEnd = lib.freePosition;
  // The same name in another case replaces the entry, in the space it frees.
  SmFunction upper = *big;
  std::snprintf(upper.name, sizeof upper.name, "BIG");
  std::vector<std::string> lines;
  // SmFuncWrite is called directly here, not through smLibRun, so the capture is set up by hand
  // and has to be undone before lines goes out of scope.
  smLibLines = &lines;
  UiTextHook old = UiSetInfoHook(smLibCapture);
  ASSERT_EQ(SmFuncWrite(&lib, &upper), 0);
  UiSetInfoHook(old);
  smLibLines = nullptr;
  EXPECT_TRUE(smLibHasLine(lines, "Replacing function big in library"));
  // The same start, an empty free chain and an unmoved free position together show that the old
  // block was freed and taken again whole, with nothing added at the end of the file.
  EXPECT_EQ(lib.entryStart, firstStart);
  EXPECT_EQ(lib.freeHead, 0);
  EXPECT_EQ(lib.freePosition, freeEnd);

  ASSERT_EQ(SmLibDeleteEntry(&lib, "big"), 0);
  // The deleted entry's block is now the head of the free chain.
  EXPECT_EQ(lib.freeHead, firstStart);
  // More than 400 bytes would remain: the small entry is cut from the end.
  ASSERT_EQ(SmFuncWrite(&lib, small), 0);
  // Entry sizes are rounded up to a multiple of 4, so 1001 bytes would occupy 1004. The small
  // entry must end exactly where the old block ended, which leaves the rest of that block free at
  // its old start.
  EXPECT_EQ(lib.entryStart + (lib.byteCount + 3) / 4 * 4, firstStart + (firstSize + 3) / 4 * 4);
  EXPECT_EQ(lib.freeHead, firstStart);
  // Less than 400 bytes would remain: the whole free block is taken.
  ASSERT_EQ(SmFuncWrite(&lib, mid), 0);
  // The entry starts at the old block's beginning and the chain is empty: the few bytes left over
  // go with the entry instead of staying behind as a small free block.
  EXPECT_EQ(lib.entryStart, firstStart);
  EXPECT_EQ(lib.freeHead, 0);
  EXPECT_EQ(lib.freePosition, freeEnd);
  SmLibRelease(&lib);

  SmFuncClear(nullptr);
  SmSetLibrary("ADD", (dir + "space").c_str());
  EXPECT_EQ(smLibInt("small()"), 7);
  EXPECT_EQ(smLibText("mid()"), std::string(700, 'm'));
  // The deleted function must not be found any more, although the space it stood in has been
  // written again since.
  smLibRun("big()");
  EXPECT_EQ(SmMsgLastCode(), 7000040);
}

TEST_F(SmLibraryTest, SortMergeAndBadFiles) {
  const std::string dir = smLibDir("sort");
  // Each function returns its own name, so an entry that ends up attached to another function's
  // body gives a visibly wrong text.
  for (const char* name : {"c", "a", "b"}) {
    const std::string text = std::string("FUNCTION ") + name + "()\n  RETURN \"" + name + "\"\nEND FUNCTION";
    smLibRun(text);
  }
  std::remove((dir + "abc.plb").c_str());
  SmLibrary lib;
  openForWriting(&lib, dir + "abc", 0, 4);
  // Stored out of order so that the sort has work to do. "A" finds the function compiled as a,
  // because the lookup ignores case, and the entry keeps the name a.
  for (const char* name : {"c", "A", "b"}) ASSERT_EQ(SmFuncWrite(&lib, SmFuncFind(name)), 0);
  SmLibRelease(&lib);
  std::vector<std::string> lines = smLibRun("!!library sort '" + dir + "abc'");
  EXPECT_TRUE(smLibHasLine(lines, "3 entries sorted in library " + dir + "abc"));
  SmLibInit(&lib, (dir + "abc").c_str(), 0);
  ASSERT_EQ(SmLibOpen(&lib), 0);
  std::vector<std::string> order;
  // The cursor starts at 0 and is advanced by SmLibNextEntry, which returns a negative value after
  // the last entry. The name buffer has one byte more than a slot, for the terminator.
  int cursor = 0, size = 0;
  char name[SM_LIB_SLOT + 1] = {};
  while (SmLibNextEntry(&lib, &cursor, name, &size) >= 0) order.push_back(name);
  SmLibRelease(&lib);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  SmFuncClear(nullptr);
  SmSetLibrary("ADD", (dir + "abc").c_str());
  // Sorting moves directory slots, so this confirms that each name still leads to its own code
  // after the move.
  EXPECT_EQ(smLibText("b()") + smLibText("c()") + smLibText("a()"), "bca");

  // Merging a library into itself is refused; into a missing target creates it.
  smLibRun("!!library merge '" + dir + "abc', '" + dir + "ABC'");
  EXPECT_EQ(SmMsgLastCode(), 7000051);
  std::remove((dir + "copy.plb").c_str());
  lines = smLibRun("!!library merge nocheck, '" + dir + "abc', '" + dir + "copy'");
  EXPECT_TRUE(smLibHasLine(lines, "3 entries merged into library"));

  // A library whose revision word is unknown is not opened.
  std::vector<std::int32_t> words = smLibFileWords(dir + "copy.plb");
  // Replaces one word, data offset 4, and leaves the rest of the file as it was, so the refusal
  // below can have no other cause.
  words[(160 + 4) / 4] = 800;
  {
    std::ofstream out(dir + "copy.plb", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
  }
  SmLibInit(&lib, (dir + "copy").c_str(), 0);
  EXPECT_EQ(SmLibOpen(&lib), 7000062);
  SmLibRelease(&lib);

  // Deleting a function leaves the others.
  SmSetLibrary("NONE", "");
  // The argument is the library followed by the function to delete. Asking next for a function the
  // library does not hold ends in 7000059.
  SmSetLibrary("DELETE", (dir + "abc, b").c_str());
  SmSetLibrary("DELETE", (dir + "abc, zz").c_str());
  EXPECT_EQ(SmMsgLastCode(), 7000059);
  SmFuncClear(nullptr);
  SmSetLibrary("ADD", (dir + "abc").c_str());
  // The neighbour of the deleted entry must still load; b itself must not.
  EXPECT_EQ(smLibText("a()"), "a");
  smLibRun("b()");
  EXPECT_EQ(SmMsgLastCode(), 7000040);
}

// Writes a sound entry, changes words of it on disk and calls the function. Each damaged length or
// count must be refused with its message code, leaving no function behind in the table. The same
// function is then loaded undamaged, which shows that the refusals come from the damage.
TEST_F(SmLibraryTest, DamagedEntriesAreRefusedWithoutHarm) {
  const std::string dir = smLibDir("damaged");
  const std::string source = "FUNCTION one(x)\n  INTEGER x\n  INTEGER t(2)\n  t(1) = x\n  RETURN t(1)\nEND FUNCTION";
  struct Case {
    int offset;      // from the start of the entry, or (afterCells) of the data area
    int afterCells;  // 1: the offset counts from the end of the cells
    std::int32_t value;
    // The first message code expected from the call.
    int code;
    // Text that must appear in the output, or null where the code alone is checked.
    const char* line;
  };
  const Case cases[] = {
      {84, 0, 99999, 7000050, nullptr},                              // symbol count
      {88, 0, -5, 7000050, nullptr},                                 // code length
      {88, 0, 0x7ffffff0, 7000050, nullptr},                         // code length
      {80, 0, 55, 7000040, "Bad revision 55 for library function"},  // revision
      {0, 1, 1 << 30, 7000050, nullptr},                             // first item's length
      {-1, 1, 1, 7000050, nullptr},                                  // every cell claims bounds: the items do not fit
  };
  for (const Case& c : cases) {
    std::remove((dir + "bad.plb").c_str());
    // Compiled again in each round because the SmFuncClear below removes it from the table.
    SmFunction* f = compiled(source, "one");
    ASSERT_NE(f, nullptr);
    SmLibrary lib;
    openForWriting(&lib, dir + "bad", 0, 4);
    ASSERT_EQ(SmFuncWrite(&lib, f), 0);
    const int start = lib.entryStart;
    SmLibRelease(&lib);
    std::vector<std::int32_t> words = smLibFileWords(dir + "bad.plb");
    // An entry is a 148-byte record, then 24 bytes for each symbol, then the data items. With 3
    // symbols, for example, the data would begin 148 + 72 = 220 bytes into the entry.
    const int cells = 148 + 24 * f->symbolCount;
    if (c.afterCells && c.offset < 0) {
      // The offset -1 is a marker, not a position: this case sets the word at byte 16 of every
      // cell, so that each symbol claims bounds which the data area does not contain.
      for (int k = 0; k < f->symbolCount; ++k) words.at(static_cast<size_t>((160 + start + 148 + 24 * k + 16) / 4)) = 1;
    } else {
      // Adds the 160 bytes before the data area, the entry's start and the offset inside the
      // entry, then turns bytes into a word index. For offset 84 that is (160 + start + 84) / 4.
      words.at(static_cast<size_t>((160 + start + (c.afterCells ? cells : 0) + c.offset) / 4)) = c.value;
    }
    {
      std::ofstream out(dir + "bad.plb", std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
    }
    SmSetLibrary("ADD", (dir + "bad").c_str());
    // Without this the call would use the function still in memory and never read the damaged
    // file.
    SmFuncClear(nullptr);
    // smLibRun clears the last code but not the first. The first code is compared, so messages
    // that follow the refusal cannot hide it.
    SmMsgFirstClear();
    const std::vector<std::string> lines = smLibRun("one(3)");
    EXPECT_EQ(SmMsgFirstCode(), c.code) << c.offset;
    if (c.line) {
      EXPECT_TRUE(smLibHasLine(lines, c.line)) << c.offset;
    }
    EXPECT_EQ(SmFuncFind("one"), nullptr);
    // Takes the file off the search list before the next round deletes and rewrites it.
    SmSetLibrary("NONE", "");
  }
  // The undamaged entry loads and runs.
  std::remove((dir + "bad.plb").c_str());
  smLibRun("FUNCTION one(x)\n  INTEGER x\n  INTEGER t(2)\n  t(1) = x\n  RETURN t(1)\nEND FUNCTION");
  SmLibrary lib;
  openForWriting(&lib, dir + "bad", 0, 4);
  ASSERT_EQ(SmFuncWrite(&lib, SmFuncFind("one")), 0);
  SmLibRelease(&lib);
  SmFuncClear(nullptr);
  SmSetLibrary("ADD", (dir + "bad").c_str());
  EXPECT_EQ(smLibInt("one(3)"), 3);
}

// Turns an entry in the current layout into one of revision 112 and checks that it still loads and
// runs. The static supplies 40 and the argument 2, so the result 42 depends on both the cells and
// the data after them being read correctly.
TEST_F(SmLibraryTest, EntriesOfTheOlderCellLayoutAreRead) {
  const std::string dir = smLibDir("older");
  SmFunction* f = compiled(
      "FUNCTION older(x)\n  INTEGER x\n  STATIC INTEGER base = 40\n  STRING s[6]\n  s = \"ab\"\n"
      "  RETURN x + base\nEND FUNCTION",
      "older");
  ASSERT_NE(f, nullptr);
  std::remove((dir + "new.plb").c_str());
  std::remove((dir + "old.plb").c_str());
  SmLibrary lib;
  openForWriting(&lib, dir + "new", 0, 4);
  ASSERT_EQ(SmFuncWrite(&lib, f), 0);
  const int count = f->symbolCount;
  // The size of the entry just written. It has to be taken now, since it sets the length of the
  // raw read below.
  const int size = lib.byteCount;
  std::vector<unsigned char> entry(static_cast<size_t>(size));
  ASSERT_EQ(SmLibSeekFunction(&lib, lib.current), 0);
  ASSERT_EQ(SmLibRead(&lib, size, entry.data()), 0);
  SmLibRelease(&lib);

  // Revision 112: cells of 20 bytes with a 16-bit maximum length.
  std::vector<unsigned char> old(entry.begin(), entry.begin() + SM_FUNC_RECORD_BYTES);
  const std::int32_t revision = 112;
  std::memcpy(old.data() + 80, &revision, 4);
  for (int k = 0; k < count; ++k) {
    const unsigned char* cell = entry.data() + SM_FUNC_RECORD_BYTES + 24 * k;
    // A 24-byte cell shrinks to 10 + 2 + 8 = 20 bytes: bytes 0 to 9 and 16 to 23 are kept, and of
    // the 4-byte length at 12 the first two bytes stay. On a little-endian host these are its low
    // half, which is enough for the short lengths used here.
    old.insert(old.end(), cell, cell + 10);
    old.insert(old.end(), cell + 12, cell + 14);
    old.insert(old.end(), cell + 16, cell + 24);
  }
  // The data items after the cells are the same in both layouts and are copied unchanged.
  old.insert(old.end(), entry.begin() + SM_FUNC_RECORD_BYTES + 24 * count, entry.end());
  openForWriting(&lib, dir + "old", 0, 4);
  // SmFuncWrite would store the current layout, so the bytes go in through the lower calls. The
  // order is fixed: announce the entry with its total size, write that many bytes, then end it.
  ASSERT_EQ(SmLibBeginEntry(&lib, "older", 0, nullptr, static_cast<int>(old.size())), 0);
  ASSERT_EQ(SmLibWrite(&lib, static_cast<int>(old.size()), old.data()), 0);
  ASSERT_EQ(SmLibEndEntry(&lib), 0);
  SmLibRelease(&lib);

  SmFuncClear(nullptr);
  SmSetLibrary("ADD", (dir + "old").c_str());
  EXPECT_EQ(smLibInt("older(2)"), 42);
}

// The search list in order, with the test directory cut off the front of each name. It expects
// every listed library to lie in dir, since it removes that many characters without comparing
// them; a shorter name makes substr throw.
std::vector<std::string> smLibSearchNames(const std::string& dir) {
  std::vector<std::string> names;
  for (int i = 0; i < SmLibSearchCount(); ++i)
    names.push_back(std::string(SmLibSearchEntry(i)->fileName).substr(dir.size()));
  return names;
}

TEST_F(SmLibraryTest, LibraryCommandsKeepTheSearchList) {
  const std::string dir = smLibDir("list");
  for (const char* name : {"a", "b", "c"}) {
    std::remove((dir + name + ".plb").c_str());
    SmSetLibrary("CREATE", (dir + name).c_str());
  }
  SmSetLibrary("ADD", (dir + "c").c_str());
  // Names given together go to the front as a group and keep their order, so c, which was there
  // first, ends up last.
  SmSetLibrary("ADD", (dir + "a, " + dir + "b").c_str());
  EXPECT_EQ(smLibSearchNames(dir), (std::vector<std::string>{"a", "b", "c"}));
  // A library already in the list is moved to the front, not listed twice.
  SmSetLibrary("ADD", (dir + "c").c_str());
  EXPECT_EQ(smLibSearchNames(dir), (std::vector<std::string>{"c", "a", "b"}));
  std::vector<std::string> lines = smLibRun("!!library");
  EXPECT_TRUE(smLibHasLine(lines, "Current library search list..."));
  EXPECT_TRUE(smLibHasLine(lines, "   " + dir + "c"));

  struct Case {
    const char* command;
    std::string arguments;
    int code;
  };
  // The codes fall into groups: 7000051 for an unknown command or unusable arguments, including
  // the directory size of 2000000, 7000052 for creating a library that exists, 7000038 for a file
  // that is not there, and 7000060 for a name that is not in the search list.
  const Case cases[] = {
      {"CREATE", dir + "a", 7000052},
      {"CREATE", dir + "d, 2000000", 7000051},
      {"LIST", "", 7000051},
      {"ADD", dir + "missing", 7000038},
      {"KEEPOPEN", dir + "zz", 7000060},
      {"REMOVE", dir + "zz", 7000060},
      {"BOGUS", "", 7000051},
      {"NONE", "x", 7000051},
      {"MERGE", dir + "a", 7000051},
      {"SORT", "", 7000051},
  };
  for (const Case& c : cases) {
    // SmSetLibrary is called directly here, so without this a command that raised nothing would
    // pass on the code of the previous case.
    SmMsgLastClear();
    SmSetLibrary(c.command, c.arguments.c_str());
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.command << " " << c.arguments;
  }
  SmSetLibrary("KEEPOPEN", (dir + "a").c_str());
  // The list is c, a, b at this point, so index 1 is a.
  EXPECT_TRUE(SmLibSearchEntry(1)->flags & SM_LIB_KEEP_OPEN);
  // The library was added as a and is removed as A: names in the list are matched without regard
  // to case.
  SmSetLibrary("REMOVE", (dir + "A").c_str());
  EXPECT_EQ(smLibSearchNames(dir), (std::vector<std::string>{"c", "b"}));
  smLibRun("!!library none");
  EXPECT_EQ(SmLibSearchCount(), 0);
  lines = smLibRun("!!library");
  EXPECT_TRUE(smLibHasLine(lines, "Current library search list is empty"));

  // The list holds 64 libraries.
  std::string names;
  // Names m0 to m64 are 65 libraries, one more than the list holds, all passed in a single ADD.
  // The list fills up to 64 and the command ends in 7000063.
  for (int i = 0; i < 65; ++i) {
    const std::string name = dir + "m" + std::to_string(i);
    std::remove((name + ".plb").c_str());
    SmSetLibrary("CREATE", name.c_str());
    if (i > 0) names += ",";
    names += name;
  }
  SmMsgLastClear();
  SmSetLibrary("ADD", names.c_str());
  EXPECT_EQ(SmMsgLastCode(), 7000063);
  EXPECT_EQ(SmLibSearchCount(), 64);
}

// Returns the script path in search order. Entries are numbered from 1, and a negative result
// marks the end.
std::vector<std::string> smLibPath() {
  std::vector<std::string> entries;
  char entry[512];
  for (int i = 1; UtlGetPathEntry(i, sizeof entry, entry) >= 0; ++i) entries.push_back(entry);
  return entries;
}

TEST_F(SmLibraryTest, PathCommandsAndScriptSearch) {
  const std::string dir = smLibDir("path");
  const std::string x = dir + "x", y = dir + "y";
  ::mkdir(x.c_str(), 0755);
  ::mkdir(y.c_str(), 0755);
  // Both directories go in front of what the path already held, in the order given.
  smLibRun("!!path add '" + x + "', '" + y + "'");
  std::vector<std::string> path = smLibPath();
  ASSERT_GE(path.size(), 2u);
  EXPECT_EQ(path[0], x);
  EXPECT_EQ(path[1], y);
  const size_t count = path.size();
  // Adding a directory that is already in the path moves it to the front, so the number of entries
  // stays the same.
  SmSetPath("ADD", y.c_str());
  path = smLibPath();
  EXPECT_EQ(path.size(), count);
  EXPECT_EQ(path[0], y);
  EXPECT_EQ(path[1], x);

  // Files are found along the path, with the kind's extension.
  smLibWriteFile(y + "/found.kvs", "GLOBAL INTEGER path_found = 5\n");
  smLibRun("!!input found");
  EXPECT_EQ(smLibInt("path_found"), 5);
  char result[256];
  // The second argument decides what counts as success. With 1 the file must exist, else 7000038;
  // with 2 an existing file is refused with 7000037; with 3 a missing file is accepted and the
  // name comes back with the extension of its kind.
  EXPECT_EQ(SmFindScriptFile("found", 1, 0, SM_FILE_KVS, sizeof result, result), 0);
  EXPECT_EQ(std::string(result), y + "/found.kvs");
  EXPECT_EQ(SmFindScriptFile("found.xyz", 1, 1, SM_FILE_KVS, sizeof result, result), 0);
  EXPECT_EQ(SmFindScriptFile((y + "/found").c_str(), 2, 1, SM_FILE_KVS, sizeof result, result), 7000037);
  EXPECT_EQ(SmFindScriptFile("nowhere", 1, 0, SM_FILE_KVS, sizeof result, result), 7000038);
  EXPECT_EQ(SmFindScriptFile("nowhere", 3, 1, SM_FILE_PLB, sizeof result, result), 0);
  EXPECT_EQ(std::string(result), "nowhere.plb");

  SmSetPath("REMOVE", x.c_str());
  EXPECT_EQ(smLibPath().size(), count - 1);
  SmMsgLastClear();
  // The first REMOVE took x out, so the second has nothing to remove and reports 7000108.
  SmSetPath("REMOVE", x.c_str());
  EXPECT_EQ(SmMsgLastCode(), 7000108);
  SmSetPath("SHUFFLE", "");
  EXPECT_EQ(SmMsgLastCode(), 7000107);
  EXPECT_EQ(SmPathInsert(0, ""), 4445);
  // "none" builds the path again from the environment: the initial path's
  // words, the home directory and KV8_HOME (which the first build of the
  // path sets when it is unset, so that the list is the same however many
  // builds came before).
  smLibRun("!!path none");
  std::vector<std::string> expected;
  // Mirrors the rule for building the path: empty entries are left out and a repeated one keeps
  // its first position.
  auto addOnce = [&expected](const std::string& e) {
    if (!e.empty() && std::find(expected.begin(), expected.end(), e) == expected.end()) expected.push_back(e);
  };
  if (const char* initial = std::getenv("KV8_INITIAL_PATH")) {
    std::istringstream words(initial);
    for (std::string w; words >> w;) addOnce(w);
  }
  char home[256];
  FileExpandHome("~", sizeof home, home);
  addOnce(home);
  // Read after the path has been built, because that build may be what set the variable.
  const char* kvHome = std::getenv("KV8_HOME");
  ASSERT_NE(kvHome, nullptr);
  addOnce(kvHome);
  EXPECT_EQ(smLibPath(), expected);
}

TEST_F(SmLibraryTest, BuiltInsReachTheLibraryPathInputAndTraceCommands) {
  const std::string dir = smLibDir("builtins");
  std::remove((dir + "bl.plb").c_str());
  smLibRun("sys_library(\"CREATE\", \"" + dir + "bl\")\nsys_library(\"ADD\", \"" + dir + "bl\")");
  EXPECT_EQ(smLibSearchNames(dir), (std::vector<std::string>{"bl"}));
  smLibRun("sys_library(\"NONE\", \"\")");
  EXPECT_EQ(SmLibSearchCount(), 0);

  const std::string x = dir + "px";
  ::mkdir(x.c_str(), 0755);
  smLibRun("sys_path(\"ADD\", \"" + x + "\")");
  // Stops the test here if the path is empty, since the next line reads its first entry.
  ASSERT_FALSE(smLibPath().empty());
  EXPECT_EQ(smLibPath()[0], x);
  smLibRun("sys_path(\"REMOVE\", \"" + x + "\")");
  // After the removal the path may be empty, in which case an empty string stands in for the first
  // entry.
  EXPECT_NE(smLibPath().empty() ? std::string() : smLibPath()[0], x);

  // The trace text describes the settings before the words applied.
  char status[128];
  SmTraceSet("none", status, sizeof status);
  // Each write shows the settings as they were before its own words: the first still says NOCALLS,
  // and the second says CALLS because the first call switched it on.
  std::vector<std::string> lines = smLibRun("write(sys_trace(\"calls\"))\nwrite(sys_trace(\"none\"))");
  EXPECT_EQ(lines, (std::vector<std::string>{"STDOUT NOCALLS NOEXITS NOLINES NOTIMESTAMP",
                                             "STDOUT CALLS NOEXITS NOLINES NOTIMESTAMP"}));
  EXPECT_EQ(SmTraceMask(), 32);

  // Input files: statements after sys_stop_input are not read.
  smLibWriteFile(dir + "in.kvs", "GLOBAL INTEGER in_a = 1\nsys_stop_input()\nin_a = 2\n");
  // in_a becomes 1, then sys_stop_input ends the file, so the assignment of 2 is never reached.
  // Stopping this way is no error, and in_ok is TRUE.
  lines = smLibRun("GLOBAL LOGICAL in_ok\nin_ok = sys_input(\"" + dir + "in\")");
  EXPECT_EQ(SmMsgLastCode(), 0);
  EXPECT_EQ(smLibInt("in_a"), 1);
  // The second argument TRUE makes a missing file quiet: the result is FALSE and no message is
  // raised. Without it the same call ends in 7000027.
  lines = smLibRun("write(in_ok)\nwrite(sys_input(\"" + dir + "absent\", TRUE))");
  EXPECT_EQ(lines, (std::vector<std::string>{"TRUE", "FALSE"}));
  EXPECT_EQ(SmMsgLastCode(), 0);
  lines = smLibRun("write(sys_input(\"" + dir + "absent\"))");
  EXPECT_EQ(SmMsgLastCode(), 7000027);
  // sys_stop_input at the host's own input does nothing.
  SmMsgLastClear();
  smLibRun("sys_stop_input()\nGLOBAL INTEGER after_stop = 3");
  EXPECT_EQ(smLibInt("after_stop"), 3);

  // Argument errors.
  const struct {
    const char* text;
    int code;
  } errors[] = {{"sys_library(\"ADD\")", 7000018},   {"sys_path(1, \"x\")", 7000019}, {"sys_input(3)", 7000019},
                {"sys_input(\"x\", 2, 3)", 7000018}, {"sys_trace()", 7000018},        {"sys_stop_input(1)", 7000018}};
  for (const auto& e : errors) {
    SmMsgLastClear();
    smLibRun(e.text);
    EXPECT_EQ(SmMsgLastCode(), e.code) << e.text;
  }
}

// Checks that the listing names built-ins as well as functions in the libraries of the search
// list, and that a library which has gone missing changes the result without stopping the listing.
TEST_F(SmLibraryTest, ListOfBuiltInsAndLibraryFunctions) {
  const std::string dir = smLibDir("listfns");
  smLibWriteFile(dir + "src.kvs", "FUNCTION listed_fn()\n  RETURN 4\nEND FUNCTION\n");
  std::remove((dir + "lst.plb").c_str());
  smLibRun("!!compile '" + dir + "src.kvs' into '" + dir + "lst'");
  smLibRun("!!library add '" + dir + "lst'");
  ASSERT_EQ(SmLibSearchCount(), 1);
  // Trace lines go to the output when neither standard stream is chosen.
  char status[128];
  // This setting belongs to the process, so it is switched back at the end of the test.
  SmTraceSet("nostdout", status, sizeof status);
  std::vector<std::string> lines = smLibRun("GLOBAL INTEGER listed\nlisted = sys_list_kvs_functions()");
  EXPECT_EQ(smLibInt("listed"), 0);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{" ", "Built-in KVS function list:", " "}));
  for (const char* name :
       {"    WRITE", "    SYS_TRACE", "    FIO_DELETE", "    SYS_LIST_KVS_FUNCTIONS", "    LISTED_FN"})
    EXPECT_TRUE(smLibHasLine(lines, name)) << name;
  EXPECT_TRUE(smLibHasLine(lines, "Library or .pbl KVS function list for the library named:"));
  EXPECT_TRUE(smLibHasLine(lines, "     " + dir + "lst"));
  // A library that cannot be opened is skipped with the result 5.
  std::remove((dir + "lst.plb").c_str());
  lines = smLibRun("listed = sys_list_kvs_functions()");
  EXPECT_EQ(smLibInt("listed"), 5);
  EXPECT_FALSE(smLibHasLine(lines, "    LISTED_FN"));
  SmTraceSet("stdout", status, sizeof status);
}

// SmTraceSet changes the flags and fills status with the state before the change, so each text
// below describes the result of the call before it. It returns 1 when every word was known and 0
// otherwise.
TEST(SmTrace, StatusTextDescribesTheFlagsBeforeTheChange) {
  char status[128];
  // Brings the flags to a known state whatever ran earlier: everything off except standard output,
  // which is the value 32.
  SmTraceSet("none nostdout stdout", status, sizeof status);
  ASSERT_EQ(SmTraceMask(), 32);
  EXPECT_EQ(SmTraceSet("calls timestamp", status, sizeof status), 1);
  EXPECT_STREQ(status, "STDOUT NOCALLS NOEXITS NOLINES NOTIMESTAMP");
  EXPECT_EQ(SmTraceMask(), 32 | 1 | 2 | 64);
  // Words may be shortened: exi and stde are taken for exits and stderr. The new flags are added
  // to those already set.
  EXPECT_EQ(SmTraceSet("exi lines stde", status, sizeof status), 1);
  EXPECT_STREQ(status, "STDOUT CALLS NOEXITS NOLINES TIMESTAMP");
  EXPECT_EQ(SmTraceMask(), 32 | 1 | 2 | 64 | 8 | 16 | 4 | 128);
  // The unknown word makes the result 0, but the word before it still takes effect: both bits
  // belonging to calls are cleared.
  EXPECT_EQ(SmTraceSet("nocal bogus", status, sizeof status), 0);
  EXPECT_STREQ(status, "STDOUT STDERR CALLS EXITS LINES TIMESTAMP");
  EXPECT_EQ(SmTraceMask() & 3, 0);
  SmTraceSet("none", status, sizeof status);
  EXPECT_EQ(SmTraceMask(), 32);
}

// Runs directives one by one and checks the code and the report of each. The settings persist
// between directives, so the order of the table matters: a bare "!!options" or "!!debug" reports
// what an earlier row set.
TEST(SmDirectives, SettingsAndTheirReports) {
  SmInit();
  struct Case {
    const char* line;
    int code;
    const char* output;
  };
  // Kept so that the end of the test can restore the code size for later tests.
  const int setting = SmCodeSizeSetting();
  // A null output means the text is not checked. The two blanks before WARNINGS matter, because
  // the match is a substring and WARNINGS alone would also be found in NOWARNINGS. Unlike the text
  // from SmTraceSet, the report of "!!trace" shows the settings after the change.
  const Case cases[] = {
      {"!!cl function f", 7000121, nullptr},
      {"!!frobnicate", 7000121, nullptr},
      {"!!size code 0", 7000112, nullptr},
      {"!!size code 20000", 0, "Maximum codesize is now 20000"},
      {"!!size", 0, "Options are:  !! SIZE CODE <newsize>"},
      {"!!size nonsense", 7000034, nullptr},
      {"!!options nowar", 7000034, nullptr},
      {"!!options nowarn", 0, nullptr},
      {"!!options", 0, "  NOWARNINGS"},
      {"!!opt warn", 0, nullptr},
      {"!!options", 0, "  WARNINGS"},
      {"!!debug on", 0, "!! DEBUG is ON"},
      {"!!debug", 0, "!! DEBUG is ON"},
      {"!!debug off", 0, "!! DEBUG is OFF"},
      {"!!debug maybe", 7000034, nullptr},
      {"!!trace calls", 0, "!! TRACE level mask is STDOUT CALLS NOEXITS NOLINES NOTIMESTAMP"},
      {"!!trace none", 0, "!! TRACE level mask is STDOUT NOCALLS NOEXITS NOLINES NOTIMESTAMP"},
      {"!!trace sideways", 7000034, nullptr},
      {"!!clear", 0, "   !! CLEAR FUNCTION function_name"},
      {"!!clear all", 0, "Sorry, not implemented yet"},
      {"!!clear things", 7000034, nullptr},
      {"!!idebug", 0, "     PICKETCHECK -- Check pickets on func/blt returns"},
      {"!!idebug sideways", 7000034, nullptr},
      {"!!input", 7000034, nullptr},
      {"!!compile", 7000034, nullptr},
      {"!!, library", 7000121, nullptr},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> lines = smLibRun(c.line);
    EXPECT_EQ(SmMsgLastCode(), c.code) << c.line;
    if (c.output) {
      EXPECT_TRUE(smLibHasLine(lines, c.output)) << c.line;
    }
  }
  // The accepted value survived the rows after it, including the malformed "!!size nonsense".
  EXPECT_EQ(SmCodeSizeSetting(), 20000);
  EXPECT_EQ(SmDirOptionsWord() & 1, 1);
  // The words on and off govern the words that follow them. Here memvercall and memverpicket are
  // switched on, memverline off, then trace and fdump on.
  smLibRun("!!idebug memvercall memverpicket off memverline on trace fdump");
  EXPECT_EQ(SmDirIdebug().memVerify, 64);
  EXPECT_EQ(SmDirIdebug().trace, 1);
  EXPECT_EQ(SmDirIdebug().fdump, 1);
  // With off in front, the same kind of list switches its words off again.
  smLibRun("!!idebug off trace fdump memverpicket");
  EXPECT_EQ(SmDirIdebug().memVerify, 0);
  EXPECT_EQ(SmDirIdebug().trace, 0);
  // The settings hold across the statements that follow.
  smLibRun("!!size code " + std::to_string(setting));
  EXPECT_EQ(SmCodeSizeSetting(), setting);
  EXPECT_EQ(smLibInt("1 + 2"), 3);
}

TEST_F(SmLibraryTest, ClearAndCompileDirectives) {
  const std::string dir = smLibDir("clear");
  smLibRun(
      "FUNCTION f()\n  RETURN 1\nEND FUNCTION\nFUNCTION g()\n  RETURN 2\nEND FUNCTION\n"
      "FUNCTION h()\n  RETURN 3\nEND FUNCTION\nGLOBAL INTEGER dir_global = 4");
  // Names two of the three functions; h has to survive.
  std::vector<std::string> lines = smLibRun("!!cle function f g");
  EXPECT_EQ(SmFuncFind("f"), nullptr);
  EXPECT_EQ(SmFuncFind("g"), nullptr);
  EXPECT_NE(SmFuncFind("h"), nullptr);
  smLibRun("!!clear global dir_global");
  EXPECT_EQ(SmSymbFindGlobal("dir_global"), nullptr);

  // A COMPILE inside the source of another is refused.
  smLibWriteFile(dir + "inner.kvs", "FUNCTION inner()\n  RETURN 5\nEND FUNCTION\n");
  // The function comes before the nested directive, so it has already been compiled when the
  // refusal happens. The last check of this test relies on that and runs outer from the library.
  smLibWriteFile(dir + "outer.kvs", "FUNCTION outer()\n  RETURN 6\nEND FUNCTION\n!!compile '" + dir +
                                        "inner.kvs' into '" + dir + "innerlib'\n");
  std::remove((dir + "outerlib.plb").c_str());
  lines = smLibRun("!!compile '" + dir + "outer.kvs' into '" + dir + "outerlib'");
  EXPECT_TRUE(smLibHasLine(lines, "7000031") || SmMsgLastCode() == 7000031);
  // The compile mode must also end after a refused or failed compile, here and after the missing
  // source below.
  EXPECT_FALSE(SmCompileIntoActive());
  smLibRun("!!compile '" + dir + "missing.kvs' into '" + dir + "outerlib'");
  EXPECT_EQ(SmMsgLastCode(), 7000027);
  EXPECT_FALSE(SmCompileIntoActive());
  // "!!library name" adds the library as "!!library add name" does.
  smLibRun("!!library '" + dir + "outerlib'");
  ASSERT_EQ(SmLibSearchCount(), 1);
  EXPECT_EQ(smLibInt("outer()"), 6);
}

}  // namespace

namespace {

// A function is said to exist as a built-in (1), held in the function
// table (2) or found in a library (3); mode 2 also reads a library named
// after the function along the script path.
TEST_F(SmLibraryTest, FunctionsFoundInLibrariesExistWithTheirOrigin) {
  const std::string dir = smLibDir("exists");
  smLibWriteFile(dir + "ex.kvs", "FUNCTION ex_lib()\n  RETURN 7\nEND FUNCTION\n");
  // The two libraries differ in name: exlib is not named after its function, while ex_solo.plb is,
  // which is what mode 2 looks for.
  smLibWriteFile(dir + "solo.kvs", "FUNCTION ex_solo()\n  RETURN 8\nEND FUNCTION\n");
  std::remove((dir + "exlib.plb").c_str());
  std::remove((dir + "ex_solo.plb").c_str());
  smLibRun("!!compile '" + dir + "ex.kvs' into '" + dir + "exlib'");
  smLibRun("!!compile '" + dir + "solo.kvs' into '" + dir + "ex_solo'");
  ASSERT_TRUE(FileIsFile((dir + "ex_solo.plb").c_str()));
  EXPECT_EQ(SmFuncExists("ex_lib", 0), 0);
  smLibRun("!!library '" + dir + "exlib'");
  EXPECT_EQ(SmFuncExists("EX_LIB", 0), 3);
  EXPECT_EQ(smLibInt("sys_func_where(\"ex_lib\")"), 3);
  // Mode 2 finds nothing yet because the directory is not on the script path. Once it is, mode 0
  // still answers 0 and mode 2 answers 3.
  EXPECT_EQ(SmFuncExists("ex_solo", 2), 0);
  smLibRun("!!path add '" + dir + "'");
  EXPECT_EQ(SmFuncExists("ex_solo", 0), 0);
  EXPECT_EQ(SmFuncExists("ex_solo", 2), 3);
  EXPECT_EQ(smLibInt("sys_func_where(\"ex_solo\", 2)"), 3);
  EXPECT_EQ(smLibInt("ex_lib()"), 7);
  // The call just made loaded the function, so its origin changes from library to function table.
  EXPECT_EQ(SmFuncExists("ex_lib", 0), 2);
  EXPECT_EQ(SmFuncExists("write_line", 2), 1);
  EXPECT_EQ(SmFuncExists("ex_nowhere", 2), 0);
}

}  // namespace

namespace {

// The argument description of a function that is only in a library of the
// search list loads it from there; a name found nowhere answers 1.
TEST_F(SmLibraryTest, FunctionInfoLoadsAFunctionFromTheLibraries) {
  const std::string dir = smLibDir("funcinfo");
  smLibWriteFile(dir + "gi.kvs",
                 "FUNCTION gi_lib(a, b, c)\n  INTEGER a\n  STRING b[8]\n  REAL c(2, 3)\n  RETURN a\nEND FUNCTION\n");
  std::remove((dir + "gilib.plb").c_str());
  smLibRun("!!compile '" + dir + "gi.kvs' into '" + dir + "gilib'");
  SmFuncClear(nullptr);
  // Starts at -1 so that the 0 expected after the failed lookup must have been written by the
  // call.
  int n = -1;
  int *types = nullptr, *arrays = nullptr;
  EXPECT_EQ(SmGetFuncInfo("gi_lib", &n, &types, &arrays), 1) << "not in any library of the search list yet";
  EXPECT_EQ(n, 0);
  smLibRun("!!library '" + dir + "gilib'");
  // Adding a library to the search list loads nothing by itself; the query below does.
  ASSERT_EQ(SmFuncFind("gi_lib"), nullptr);
  ASSERT_EQ(SmGetFuncInfo("GI_LIB", &n, &types, &arrays), 0);
  ASSERT_EQ(n, 3);
  // The declared types INTEGER, STRING and REAL come back as 1, 4 and 2. Only c(2, 3) counts as an
  // array: the 8 in b[8] is a string length.
  EXPECT_EQ((std::vector<int>{types[0], types[1], types[2]}), (std::vector<int>{1, 4, 2}));
  EXPECT_EQ((std::vector<int>{arrays[0], arrays[1], arrays[2]}), (std::vector<int>{0, 0, 1}));
  // The caller owns both arrays and releases them.
  MEM_FREE(MEM_APPL_SM, types);
  MEM_FREE(MEM_APPL_SM, arrays);
  EXPECT_NE(SmFuncFind("gi_lib"), nullptr) << "the function is now held in the table";
  // The built-in over it, on a table cleared again.
  SmFuncClear(nullptr);
  // The built-in fills in the two VIRTUAL arrays. The write of three variables produces one line
  // for each, so five lines come back in all.
  const std::vector<std::string> lines = smLibRun(
      "INTEGER gn, gt(VIRTUAL)\nLOGICAL ga(VIRTUAL)\nwrite(sys_get_func_info(\"gi_lib\", gn, gt, ga))\n"
      "write(gn, gt, ga)\nwrite(sys_get_func_info(\"gi_nowhere\", gn, gt, ga))\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"0", "3", "1 4 2", "FALSE FALSE TRUE", "1"}));
  smLibRun("!!library remove '" + dir + "gilib'");
  SmFuncClear(nullptr);
  // The fixture removes only the globals a, b and c, so the ones made by this script are deleted
  // here.
  SmSymbDeleteGlobal("gn");
  SmSymbDeleteGlobal("gt");
  SmSymbDeleteGlobal("ga");
}

}  // namespace

namespace {

// Class members compiled into a library find their CLASSWIDE variables by
// name when they load: the class's own when it has them, else zeroed ones
// made for them; a variable of another type leaves the reference unbound.
TEST_F(SmLibraryTest, ClassMembersLoadedFromALibraryShareTheClassVariables) {
  const std::string dir = smLibDir("classlib");
  smLibWriteFile(
      dir + "cls.kvs",
      "CLASS lib_cls\nCLASSWIDE INTEGER lib_n, lib_a(3)\n"
      "FUNCTION add(k)\n  INTEGER k\n  lib_n += k\n  lib_a(2) = lib_a(2) + 10\n  RETURN lib_n\nEND FUNCTION\n"
      "FUNCTION second()\n  RETURN lib_a(2)\nEND FUNCTION\nEND CLASS\n");
  std::remove((dir + "clslib.plb").c_str());
  smLibRun("!!compile '" + dir + "cls.kvs' into '" + dir + "clslib'");
  // The members went to the library and not into memory.
  EXPECT_EQ(SmFuncFind("lib_cls.add"), nullptr);
  // As in a later run: the class has no storage until its members load.
  SmClearClass("lib_cls", 1);
  smLibRun("!!library '" + dir + "clslib'");
  // lib_n starts at zero, so the calls give 0 + 3 = 3 and 3 + 4 = 7. Each also adds 10 to
  // lib_a(2), and second returns 20 although it is loaded later: the members share one set of
  // variables.
  EXPECT_EQ(smLibInt("lib_cls.add(3)"), 3);
  EXPECT_EQ(smLibInt("lib_cls.add(4)"), 7);
  EXPECT_EQ(smLibInt("lib_cls.second()"), 20);
  const SmValue* n = SmClassGetVar("lib_cls", "lib_n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->value.i, 7);

  // Both the loaded members and the class variables have to go, so that the members are loaded
  // afresh against the changed class below.
  SmFuncClear(nullptr);
  SmClearClass("lib_cls", 1);
  // The class now has lib_n as a string, while the stored add expects an integer. It has no lib_a
  // at all.
  smLibRun("CLASS lib_cls\nCLASSWIDE STRING lib_n[4]\nFUNCTION other()\n  RETURN lib_n\nEND FUNCTION\nEND CLASS\n");
  SmMsgLastClear();
  // add cannot use lib_n, so the call yields no integer and reports 7000113.
  EXPECT_EQ(smLibInt("lib_cls.add(1)"), -999);
  EXPECT_EQ(SmMsgLastCode(), 7000113);
  // second refers to lib_a alone, which is made for it and zeroed, so it runs in spite of the
  // clash over lib_n.
  EXPECT_EQ(smLibInt("lib_cls.second()"), 0);
  SmFuncClear(nullptr);
  SmClearClass("lib_cls", 1);
}

}  // namespace
