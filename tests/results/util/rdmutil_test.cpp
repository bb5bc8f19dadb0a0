// Report outputs and results titles against texts written out by hand.
#include "results/util/rdmutil.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "results/util/femindex.h"
#include "results/util/femlist.h"
#include "tests/db/fem/node/femtest.h"
#include "utilities/strings/utltime.h"

namespace {

// Runs the report output and title functions inside a FEM session, with a fresh temporary
// directory that SetUp makes and TearDown empties and removes. Title checks go through two helpers
// that take a template and a set of title values, expect status 0 and return the expanded text.
// Whether the last title is kept is state held outside the fixture, so it is switched off before
// and after each test to stop one test from colouring the next.
class RdmUtilTest : public femtest::FemSession {
 protected:
  void SetUp() override {
    FemSession::SetUp();
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/rdmutilXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    RDMUtlKeepLastTitle(0);
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so the files go first. The list is complete before
    // the first deletion, so the directory is not changed while it is being scanned.
    for (const std::string& f : files()) std::remove((dir_ + "/" + f).c_str());
    rmdir(dir_.c_str());
    RDMUtlKeepLastTitle(0);
    FemSession::TearDown();
  }
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list. The leading-dot check also drops the
    // "." and ".." entries.
    if (DIR* d = opendir(dir_.c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(d);
    }
    return names;
  }
  static std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Expands one line and returns it with its closing newline. The status is checked with EXPECT
  // because gtest's ASSERT macros can only be used in functions that return void.
  static std::string line(const char* templateText, const RDMTitleValues& v, int width = 80) {
    char out[300] = {};
    EXPECT_EQ(RDMUtlExpandTitleLine(templateText, v, 0, width, out), 0);
    return out;
  }
  // The buffer has one zeroed byte beyond the capacity passed on, so the text stays terminated
  // even if the whole capacity is filled. The flag starts at -1, which differs from both results
  // the tests expect, 0 and 1.
  static std::string title(const char* templateText, const RDMTitleValues& v, int capacity = 400, int* main = nullptr) {
    std::vector<char> out(static_cast<size_t>(capacity) + 1, '\0');
    int flag = -1;
    EXPECT_EQ(RDMUtlExpandTitle(templateText, v, capacity, &flag, out.data()), 0);
    if (main) *main = flag;
    return out.data();
  }
  std::string dir_;
};

TEST_F(RdmUtilTest, OpenOutputModes) {
  std::FILE* out = nullptr;
  EXPECT_EQ(RDMUtlOpenOutput("stdout", nullptr, &out), 0);
  EXPECT_EQ(out, stdout);
  // A new file needs a name. The refusal also leaves the earlier stream in out, which the next
  // line checks.
  EXPECT_EQ(RDMUtlOpenOutput("NewFile", nullptr, &out), RDM_STS_NO_FILE_NAME);
  EXPECT_EQ(out, stdout);
  const std::string path = dir_ + "/report.txt";
  // Each round opens and closes the file anew, so the second one meets existing text. The first
  // also shows that "Append" creates a missing file.
  for (const char* text : {"first\n", "second\n"}) {
    ASSERT_EQ(RDMUtlOpenOutput("Append", path.c_str(), &out), 0);
    std::fputs(text, out);
    RDMUtlCloseOutput(out);
  }
  EXPECT_EQ(read(path), "first\nsecond\n");
  ASSERT_EQ(RDMUtlOpenOutput("Overwrite", path.c_str(), &out), 0);
  std::fputs("third\n", out);
  RDMUtlCloseOutput(out);
  EXPECT_EQ(read(path), "third\n");
  // A new file beside the existing one: the old stays as it was.
  ASSERT_EQ(RDMUtlOpenOutput("NewFile", path.c_str(), &out), 0);
  std::fputs("fourth\n", out);
  RDMUtlCloseOutput(out);
  EXPECT_EQ(read(path), "third\n");
  // The name of the new file is not reported back, so it is found by elimination: exactly two
  // files, of which one is not report.txt.
  ASSERT_EQ(files().size(), 2u);
  for (const std::string& f : files()) {
    if (f != "report.txt") {
      EXPECT_EQ(read(dir_ + "/" + f), "fourth\n");
    }
  }
  EXPECT_NE(RDMUtlOpenOutput("Overwrite", (dir_ + "/missing/dir/x.txt").c_str(), &out), 0);
}

// An entity list dumped into a file.
TEST_F(RdmUtilTest, ListDumpIntoAFile) {
  const int frame = 0;
  for (int id = 1; id <= 3; ++id) {
    const double at[3] = {double(id), 0, 0};
    int nodeId = id, dup = 0;
    ASSERT_EQ(DbCreateNodes(1, &frame, &frame, at, 0, &nodeId, &dup), 0);
  }
  FEMIndexFree();
  std::unique_ptr<NodeEntityList> list(NodeEntityListNew());
  ASSERT_TRUE(list);
  list->SetAll();
  const std::string path = dir_ + "/nodes.txt";
  ASSERT_EQ(list->DumpToOutput(path.c_str(), "Overwrite"), 0);
  // Each id takes three columns, and no line break separates the last id from the count.
  EXPECT_EQ(read(path), "NodeEntityList Dump:\n  1  2  3Count = 3\n");
  EXPECT_EQ(list->DumpToOutput(nullptr, "NewFile"), RDM_STS_NO_FILE_NAME);
  FEMIndexFree();
}

TEST_F(RdmUtilTest, DateKeywordsAndPrefixes) {
  RDMTitleValues v;
  char date[20] = {};
  UtlDateText(date);
  // The clock may move between these calls, so only the date part is compared as text. The rest is
  // checked by length, newline included: 18 characters for "$DA" and 8 for "$TI".
  const std::string dateOnly = line("$DATE2", v), both = line("$DA", v), time = line("$TI", v);
  EXPECT_EQ(dateOnly, std::string(date, 9) + "\n");
  EXPECT_EQ(both.size(), 19u);
  EXPECT_EQ(both.substr(0, 9), std::string(date, 9));
  EXPECT_EQ(time.size(), 9u);
  // "$PON" leaves no text of its own but puts a label before the values of the keywords after it.
  EXPECT_EQ(line("$PON$DA2", v), "Date:" + std::string(date, 9) + "\n");
  v.sourceKind = 0;
  v.loadCase = "Static";
  v.secondary = "";
  EXPECT_EQ(line("$PON$LCN", v), "Loadcase:Static\n");
  EXPECT_EQ(line("$LCN", v), "Static\n");
  // An empty secondary name shows its label only with as-is on.
  EXPECT_EQ(line("$PON$SRN", v), "SecRes:\n");
  EXPECT_EQ(line("$PON$ASOFF$SRN", v), "\n");
  v.sourceKind = 1;
  // With source kind 1 the load case disappears together with its label, and only the literal dot
  // is left.
  EXPECT_EQ(line("$PON$LCN.", v), ".\n");
  // Unknown "$" words are copied, "@@@" dropped.
  EXPECT_EQ(line("  a$XYZ@@@b", v), "a$XYZb\n");
  EXPECT_EQ(line("", v), "\n");
}

TEST_F(RdmUtilTest, AlignmentAndWidth) {
  RDMTitleValues v;
  // The blank after the keyword is not part of the text. Width 10 less 3 characters leaves 7
  // blanks on the left; centred, the same 7 are split as 4 before and 3 after, with no trailing
  // blanks written.
  EXPECT_EQ(line("$RIGHT abc", v, 10), "       abc\n");
  EXPECT_EQ(line("$MIDDLE abc", v, 10), "    abc\n");
  // Plain text is cut to the width less two: 8 leaves 6 characters before the newline.
  EXPECT_EQ(line("abcdefghijkl", v, 8), "abcdef\n");
  v.page = 7;
  v.nodeCount = 12;
  v.nodeWidth = 3;
  v.maxValue = 1.5f;
  // The fields have fixed widths: the page is zero-filled to 4, the counts are blank-filled to 9
  // and 5, and the maximum takes 15 columns.
  EXPECT_EQ(line("$PAGE|$NNODES|$NWIDTH|$DEFMAX", v), "0007|       12|    3|   1.500000e+00\n");
}

// Returns 1 and sets the value for a known name, or 0 with the value untouched, in which case the
// title gets no text for that variable.
int timeValue(void*, const char* name, float* value) {
  if (std::strcmp(name, "Time") != 0) return 0;
  *value = 2.5f;
  return 1;
}

TEST_F(RdmUtilTest, GlobalVariables) {
  RDMTitleValues v;
  v.globalVariable = timeValue;
  // The name may be quoted or may simply run up to the next blank, and that blank stays in the
  // title.
  EXPECT_EQ(line("T=$GV'Time' s", v), "T=2.500000 s\n");
  EXPECT_EQ(line("T=$GVTime s", v), "T=2.500000 s\n");
  EXPECT_EQ(line("T=$GVFreq s", v), "T= s\n");
}

TEST_F(RdmUtilTest, MultiLineTitleWithDescriptorTexts) {
  RDMTitleValues v;
  v.sourceKind = 0;
  v.loadCase = "LC1";
  v.subcase = "Step 2";
  v.primary = "Stress";
  v.secondary = "";
  v.layer = "Top";
  v.derivation = "VONM";
  v.coordTrans = "AsIs";
  v.extrapMethod = "ShapeFunc";
  v.avgDomain = "All";
  v.avgMethod = "";
  v.location = 3;
  v.dataType = 2;
  v.scaleFactor = 0.5f;
  v.filterType = 2;
  v.filterLower = 1;
  v.filterUpper = 4;
  v.kvs = 1;
  int main = -1;
  // "%N%" starts a new line, and "$DRVL" gives the long text where "$DRV" gives the code. "$NOM"
  // prints nothing but turns the main flag to 0; the next template lacks it and gets 1.
  EXPECT_EQ(title("$PON$LCN, $SCN%N%$PRN $DRVL $DRV $LOC $DT$NOM", v, 400, &main),
            "Loadcase:LC1, Subcase:Step 2\nPrimRes:Stress Deriv:von Mises Deriv:VONM Loc:Centroidal DataType:Tensor");
  EXPECT_EQ(main, 0);
  EXPECT_EQ(title("$PON$CT|$EM|$AD|$AM|$SF|$FTR|$KVS", v, 400, &main),
            "CoordTrans:AsIs|ExtrapMeth:ShapeFunc|AvgDom:All|AvgMeth:|Scale:0.5|Filter:Range:1,4|KVS");
  EXPECT_EQ(main, 1);
  // With as-is off, "AsIs" and the empty averaging method both vanish, while a real value such as
  // "ShapeFunc" stays.
  EXPECT_EQ(title("$ASOFF$CT|$AM|$EM", v), "||ShapeFunc");
  v.filterType = 0;
  EXPECT_EQ(title("$FTR", v), "None");
  EXPECT_EQ(title("$ASOFF$FTR.", v), ".");
  v.derivation = "ZZZ";
  // A derivation code without a long text drops the label as well.
  EXPECT_EQ(title("$PON$DRVL.", v), ".");
  // Cut to the capacity: at most capacity - 2 characters.
  EXPECT_EQ(title("$PON$LCN", v, 6), "Load");
  EXPECT_EQ(title("", v), "");
}

TEST_F(RdmUtilTest, CatalogueAndLastTitle) {
  // The buffers are filled with 'x' and hold 8 bytes, so a missing terminator would show. Longer
  // texts are cut to 7 characters, as in "$DERIVA".
  std::vector<std::vector<char>> store(5 * 40, std::vector<char>(8, 'x'));
  char* keywords[40];
  char* aliases[40];
  char* descriptions[40];
  char* prefixes[40];
  int flags[40] = {}, made = 0;
  for (int i = 0; i < 40; ++i) {
    keywords[i] = store[5 * i].data();
    aliases[i] = store[5 * i + 1].data();
    descriptions[i] = store[5 * i + 2].data();
    prefixes[i] = store[5 * i + 3].data();
  }
  RDMUtlKeywordCatalogue(40, 8, &made, keywords, aliases, descriptions, prefixes, flags);
  EXPECT_EQ(made, 37);
  EXPECT_STREQ(keywords[0], "");
  EXPECT_STREQ(keywords[2], "$DATE");
  EXPECT_STREQ(aliases[2], "$DA");
  EXPECT_STREQ(descriptions[2], "Date an");
  EXPECT_STREQ(keywords[26], "$DERIVA");
  EXPECT_STREQ(prefixes[18], "Loadcas");
  EXPECT_EQ(flags[21], 1);
  EXPECT_EQ(flags[20], 0);
  EXPECT_EQ(RDMUtlKeywordTypeCount(), 36);

  char last[16] = "junk";
  int length = -1;
  RDMTitleValues v;
  // Keeping is off here, so this expansion must not be remembered. The junk text and the -1 show
  // that the getter overwrites both outputs.
  line("abc", v);
  RDMUtlGetLastTitle(16, &length, last);
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(last, "");
  RDMUtlKeepLastTitle(1);
  line("a long title line", v);
  RDMUtlGetLastTitle(8, &length, last);
  EXPECT_STREQ(last, "a long ");
  // The length counts the characters copied into the 8-byte buffer, not those of the whole stored
  // title.
  EXPECT_EQ(length, 7);
  // Storing an empty text does not replace the title already kept.
  RDMUtlStoreLastTitle("");
  RDMUtlGetLastTitle(16, &length, last);
  EXPECT_STREQ(last, "a long title li");
  char buffer[6] = "ab";
  // The size is that of the whole buffer: 6 bytes hold the 2 characters present, 3 more and the
  // terminator.
  RDMUtlAppend(buffer, 6, "cdefgh");
  EXPECT_STREQ(buffer, "abcde");
}

}  // namespace
