// The translator run as a program: banner, usage, fatal paths, exit statuses.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/e2e_util.h"

namespace {

// Starts the translator executable as a child process and judges it from outside: by exit status,
// captured output and the files it leaves. Reverse runs (-i) read a deck into a fresh database,
// and forward runs (-j) write a stored job back out as a FEM file beside that database. The
// round-trip tests chain the two, so the reverse run must succeed before its job can be named.
// They then parse deck and written file into cards and compare them through the numbers that link
// one card to another. The tests share no state beyond the temporary directory, where each keeps
// file or directory names of its own.
const std::string kRule(52, '=');

// With no arguments the run must get as far as the banner and the solver notice before it ends on
// the usage error, so the checks go from the start of the output to its last characters.
TEST(E2E, NoArgumentsPrintsBannerNoticeAndUsageThenExitsOne) {
  // The second list sets up the child's environment. The bare name, without the =value that other
  // tests pass, goes with the "not set" notice expected below, whatever the shell running the
  // tests has exported.
  RunResult r = e2eRun({KRV7ZEP_EXE}, {"KRV7ZEP_SOLVER"});
  EXPECT_EQ(r.status, 1) << r.out;
  const std::string head = kRule + "\nZEPRA-KorvinPre translator version 2008.0.04\n  [built ";
  // Searching backwards from position 0 can match at position 0 alone, so this is a "starts with"
  // check: text printed ahead of the banner makes it fail.
  EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" ]\n" + kRule + "\n"), std::string::npos);
  EXPECT_NE(r.out.find("KRV7ZEP_SOLVER environment variable not set. \n"), std::string::npos);
  const std::string usage = std::string("FATAL - Usage : ") + KRV7ZEP_EXE + " -d <database> -i <deck> -j <job>\n\n";
  // The length is asserted first because the subtraction in the next line is unsigned: output
  // shorter than the usage would wrap around to a huge position and substr would throw.
  ASSERT_GE(r.out.size(), usage.size());
  EXPECT_EQ(r.out.substr(r.out.size() - usage.size()), usage) << r.out;
  // The tidy-up line belongs to runs that got past their arguments and opened a database; its
  // absence shows that the usage error leaves earlier.
  EXPECT_EQ(r.out.find("Executable finished tidy up."), std::string::npos);
}

// Asked for, the usage is the program's answer: on standard output, after the banner, status 0.
TEST(E2E, HelpPrintsTheUsageAndExitsZero) {
  RunResult r = e2eRun({KRV7ZEP_EXE, "--help"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string help = std::string("Usage : ") + KRV7ZEP_EXE +
                           " -d <database> -i <deck> -j <job>\n"
                           "  -d <database> -i <deck>   reverse: read the deck into the database, as a new job\n"
                           "  -d <database> -j <job>    forward: write the job as a deck file in the database's "
                           "folder\n"
                           "One of -i and -j is given.\n";
  ASSERT_GE(r.out.size(), help.size());
  // Comparing the tail, and not merely searching for the text, also proves that nothing is printed
  // after the help.
  EXPECT_EQ(r.out.substr(r.out.size() - help.size()), help) << r.out;
  EXPECT_EQ(r.out.rfind(kRule + "\n", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find("FATAL"), std::string::npos) << r.out;
}

// The notice depends on the variable's value and appears before the arguments are judged, so a run
// without arguments is enough to see it; the status is still the usage error's 1.
TEST(E2E, SupermatrixSolverNotice) {
  RunResult r = e2eRun({KRV7ZEP_EXE}, {"KRV7ZEP_SOLVER=SUPERMATRIX"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("KRV7ZEP_SOLVER environment variable set to SUPERMATRIX \n"
                       " FEM file should be used with SUPERMATRIX solver if it contains top level MPCs.\n"),
            std::string::npos)
      << r.out;
}

// Naming both a deck and a job leaves the direction undecided. Neither file is created here, and
// the expected message is the usage, not a failure to open the database.
TEST(E2E, BothDeckAndJobIsAUsageError) {
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", "a.db", "-i", "b.fem", "-j", "job"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("FATAL - Usage : "), std::string::npos) << r.out;
}

// The parent directory does not exist, so the database can't be opened. The message must carry the
// path as given, and the run must stop before it announces the database it works on.
TEST(E2E, MissingDatabaseGoesToFatalPath) {
  const std::string db = e2eTmp() + "/no_such_dir/missing.db";
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", "deck.fem"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("FATAL - Unable to open database " + db + "\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Translator is working on database"), std::string::npos);
  EXPECT_EQ(r.out.find("Executable finished tidy up."), std::string::npos);
}

#ifdef KDBINIT_EXE
// From here on the tests are built only when KDBINIT_EXE is defined, since each one starts from a
// new, empty database.
TEST(E2E, ForwardOpensANewDatabase) {
  const std::string db = e2eNewDatabase("e2e_forward.db");
  ASSERT_FALSE(db.empty());
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "Job1"});
  EXPECT_NE(r.out.find("Database version 3.9 created by"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Translator is working on database : [ " + db + " ]\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Error scanning"), std::string::npos) << r.out;
  // A new database holds no job: the run ends when the job is not found, saying so once.
  EXPECT_NE(r.out.find("Can't find job [Job1] in database.\n"), std::string::npos) << r.out;
  // Looks for the message directly followed by its own beginning, which is how a report made at
  // two levels of the program would show up.
  EXPECT_EQ(r.out.find("Can't find job [Job1] in database.\nCan't find job"), std::string::npos) << r.out;
  // An exit status keeps only its low eight bits, so a program that ends with -1 is seen here as
  // 255.
  EXPECT_EQ(r.status, 255);
}

// An empty deck fails later than a bad path does: the database is already open, so the working
// line and the tidy-up line are both expected, along with a rejection file.
TEST(E2E, ReverseOfEmptyDeckEndsWithReadErrorStatus) {
  const std::string db = e2eNewDatabase("e2e_empty.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = e2eTmp() + "/e2e_empty.fem";
  // Opening for output and closing at once leaves a file of zero length, and also empties one left
  // by an earlier run.
  std::ofstream(deck).close();
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  // The mask mirrors what the system keeps of an exit status: -1001 + 4 * 256 = 23, so 23 is the
  // value compared.
  EXPECT_EQ(r.status, (-1001) & 0xFF) << r.out;
  EXPECT_NE(r.out.find("Translator is working on database : [ " + db + " ]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Ending translation prematurely due to read error in .FEM file. [1]\n"), std::string::npos);
  EXPECT_NE(r.out.find(" Executable finished tidy up.\n"), std::string::npos);
  // The rejection file takes the deck's full name plus a suffix. Its line number is 1 because
  // reading stopped before the first line, matching the [1] in the message on standard output.
  std::ifstream rej(deck + ".rej");
  std::string text((std::istreambuf_iterator<char>(rej)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Translation terminated prior to reading [Line 1]"), std::string::npos);
}

// The plain success case: a small valid deck must give status 0, the progress lines on standard
// output and a message file that repeats the version.
TEST(E2E, ReverseOfSmallDeckRunsToItsEnd) {
  const std::string db = e2eNewDatabase("e2e_small.db");
  ASSERT_FALSE(db.empty());
  // The deck is copied to the temporary directory because the translator writes its .mlg, .err and
  // .rej files beside the deck it reads; run in place, it would leave them among the test data.
  const std::string deck = e2eTmp() + "/e2e_small.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/small.fem", std::ios::binary);
    // The output stream is a temporary, so it is flushed and closed at the end of this statement,
    // before the translator opens the copy.
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Running the reverse translator [reading]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("    deck read successfully. ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Executable finished tidy up.\n"), std::string::npos);
  std::ifstream mlg(deck + ".mlg");
  std::string text((std::istreambuf_iterator<char>(mlg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Finished reading the deck ("), std::string::npos) << text;
  EXPECT_NE(text.find("ZEPRA-KorvinPre translator version 2008.0.04\n"), std::string::npos) << text;
}
// Checks the steps as a sequence and not as a set: each one must be found after the end of the one
// before, in the message file and on standard output separately.
TEST(E2E, ReverseRunWritesEveryTimedStepToTheMlgInOrder) {
  const std::string db = e2eNewDatabase("e2e_steps.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = e2eTmp() + "/e2e_steps.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/small.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(r.status, 0) << r.out;
  std::ifstream mlg(deck + ".mlg");
  std::string text((std::istreambuf_iterator<char>(mlg)), std::istreambuf_iterator<char>());
  // Each step's text, then its whole seconds, unpadded; the total stands inside its parentheses.
  const char* const steps[] = {"    deck read successfully. (",
                               "Finished pre-processing the cards (",
                               "Finished storing the cards (",
                               "Finished post-processing the cards (",
                               "Finished transferring FieldPoint data to arrays (",
                               "Finished processing property sets (",
                               "Finished processing property angles (",
                               "Finished processing LBCs (",
                               "Finished processing nodes (",
                               "Finished processing elements (",
                               "Finished inserting into database (",
                               "Updated groups in database (",
                               "Updated MPCs in database (",
                               "Updated job info. in database (",
                               "Added client data to database (",
                               "Finished writing to database (total="};
  // The .mlg file and its echo on standard output alike.
  for (const std::string* out : {&text, &r.out}) {
    // The search position restarts for each of the two texts and then only moves forward, which is
    // what turns the finds below into a check of order.
    size_t at = 0;
    for (const char* step : steps) {
      // The leading newline pins the step to the start of a line, so the same words inside a
      // longer message don't count.
      const std::string line = std::string("\n") + step;
      const size_t found = out->find(line, at);
      ASSERT_NE(found, std::string::npos) << step << "\n" << *out;
      const size_t close = out->find(" seconds)\n", found + line.size());
      ASSERT_NE(close, std::string::npos) << step;
      // Cuts out what stands between the step's text and " seconds)". For "Finished storing the
      // cards (0 seconds)" that is "0"; for the last step, "(total=3 seconds)" gives "3", because
      // "total=" is part of the step's text.
      const std::string seconds = out->substr(found + line.size(), close - found - line.size());
      EXPECT_FALSE(seconds.empty()) << step;
      // Allowing digits alone rejects padding blanks, signs and decimal points. The emptiness
      // check above is needed as well, since an empty string has no wrong character and would pass
      // here.
      EXPECT_EQ(seconds.find_first_not_of("0123456789"), std::string::npos) << step << ": " << seconds;
      // Stops in front of " seconds)" and not behind it: the newline that ends this line is also
      // the one that must open the next step's match, so skipping it would lose a step on the very
      // next line.
      at = close;
    }
  }
  EXPECT_NE(text.find(" Load Cases ...\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" MPCs ...\n"), std::string::npos) << text;
}

// A database holding the job of a reverse run of the small deck; the job's
// name, or empty when it could not be made.
// Each such database has a directory of its own, where the forward run
// writes its files.
std::string e2eForwardDatabase(const std::string& name, std::string& db) {
  const std::string dir = e2eTmp() + "/" + name;
  // The result is not examined: a directory left by an earlier run makes mkdir fail harmlessly.
  // The directory has to be there before the database is made inside it.
  mkdir(dir.c_str(), 0755);
  // The path goes back to the caller through the reference, and is set even when the function
  // later returns an empty name.
  db = e2eNewDatabase(name + "/" + name + ".db");
  if (db.empty()) return std::string();
  const std::string deck = dir + "/" + name + "_deck.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/small.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  // The reverse run names its job after the database and the deck, joined by an underscore: for
  // "e2e_fwd" the database e2e_fwd.db and the deck e2e_fwd_deck.fem give "e2e_fwd_e2e_fwd_deck".
  return r.status == 0 ? name + "_" + name + "_deck" : std::string();
}

// Follows one forward run through its results: the progress lines, the order of the cards in the
// FEM file, the closing card and the two message files named after it.
TEST(E2E, ForwardWritesTheFemFileWithItsMessageFilesBesideTheDatabase) {
  std::string db;
  const std::string job = e2eForwardDatabase("e2e_fwd", db);
  ASSERT_FALSE(job.empty());
  // The child runs in "/", so output written relative to the working directory would not turn up
  // beside the database where it is looked for. The lower-case "true" is deliberate: it must not
  // switch the echo on.
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job}, {"ZKP_ECHO_FEM_FILE=true", "ACCOUNT=acct9"}, "/");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Running the forward translator [writing]\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Forward translation completed [written]\n"), std::string::npos) << r.out;
  // The reverse run named the superelement after its job.
  const std::string fem = e2eTmp() + "/e2e_fwd/Reader_JobT1.FEM";
  EXPECT_NE(r.out.find("Writing analysis data to file  : [ " + fem + " ] \n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("IDENT   "), std::string::npos) << "echo needs exactly TRUE";

  const std::string text = e2eSlurp(fem);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.rfind("IDENT    1.00000000e+000 1.00000000e+000", 0), 0u) << text;
  const char* order[] = {
      "\nDATE    ", "ACCOUNT:      acct9             \n", "\nTEXT    ", "\nGNODE   ", "\nGELMNT1 ", "\nGELREF1 ",
      "\nIEND    "};
  // Each card kind is sought from the place of the previous one, which checks their order. A
  // missing key leaves the position unchanged, so the later keys are still checked and reported.
  size_t at = 0;
  for (const char* key : order) {
    const size_t found = text.find(key, at);
    EXPECT_NE(found, std::string::npos) << key << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  const std::string iend = "IEND     0.00000000e+000 0.00000000e+000 0.00000000e+000 0.00000000e+000\n";
  ASSERT_GE(text.size(), iend.size());
  // IEND must be the very last line, with nothing after its newline.
  EXPECT_EQ(text.substr(text.size() - iend.size()), iend);
  EXPECT_NE(e2eSlurp(fem + ".mlg").find("FEM file writing completed\n"), std::string::npos);
  EXPECT_NE(e2eSlurp(fem + ".err").find("Completed Translation of FEM file: " + fem + "\n"), std::string::npos);
}

// The counterpart of the lower-case setting in the test above: with exactly TRUE, the first and
// the last card of the file both appear on standard output, so the echo covers the file from end
// to end.
TEST(E2E, ForwardEchoesTheFemFileWhenAsked) {
  std::string db;
  const std::string job = e2eForwardDatabase("e2e_echo", db);
  ASSERT_FALSE(job.empty());
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", job}, {"ZKP_ECHO_FEM_FILE=TRUE"});
  EXPECT_NE(r.out.find("IDENT    1.00000000e+000"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("IEND     0.00000000e+000"), std::string::npos) << r.out;
}

// Reads a deck into a new database, writes the job back out and compares what the model
// kept: node coordinates by node id, element types and connectivity by element number,
// shell thicknesses, beam sections (standard and general), orientation and offsets, a point
// mass and a spring.
TEST(E2E, RoundTripKeepsTheModel) {
  const std::string dir = e2eTmp() + "/e2e_roundtrip";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_roundtrip/rt.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/rt.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/roundtrip.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  EXPECT_EQ(rev.out.find("Error creating"), std::string::npos) << rev.out;
  // "rt_rt" is the job name made by the reverse run, from rt.db and rt.fem.
  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "rt_rt"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> in = e2eCards(e2eSlurp(deck));
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back().keyword, "IEND");

  // Deck: GCOORD (node id, x, y, z). Written: GNODE (node id, FEM number) and GCOORD (FEM number, x, y, z).
  std::map<int, std::vector<double>> deckXyz, fileXyzByNumber, fileXyz;
  // The written file refers to nodes by FEM number, the deck by node id. This map leads back from
  // number to id, and both the coordinates and the element connectivity are translated through it.
  std::map<int, int> idOfNumber;
  for (const E2ECard& c : in)
    if (c.keyword == "GCOORD") deckXyz[int(c.values[0])] = {c.values[1], c.values[2], c.values[3]};
  for (const E2ECard& c : out) {
    if (c.keyword == "GNODE") idOfNumber[int(c.values[1])] = int(c.values[0]);
    if (c.keyword == "GCOORD") fileXyzByNumber[int(c.values[0])] = {c.values[1], c.values[2], c.values[3]};
  }
  // Done after the loop so that the order of GNODE and GCOORD cards in the file doesn't matter. A
  // coordinate card without a GNODE card would land under id 0 and fail the comparison below.
  for (const auto& [number, xyz] : fileXyzByNumber) fileXyz[idOfNumber[number]] = xyz;
  // Whole maps are compared, so a lost node, an added node and a changed coordinate all fail. The
  // coordinates must match exactly, without a tolerance.
  EXPECT_EQ(fileXyz, deckXyz);

  // GELMNT1: element number, internal number, type, 0, then the nodes.
  std::map<int, std::vector<int>> deckElems, fileElems;
  for (const E2ECard& c : in)
    if (c.keyword == "GELMNT1") {
      // Type first, then the nodes from index 4 on, so that one vector comparison covers both the
      // element's type and its node order.
      std::vector<int> v{int(c.values[2])};
      for (size_t i = 4; i < c.values.size(); ++i) v.push_back(int(c.values[i]));
      deckElems[int(c.values[0])] = v;
    }
  std::map<int, int> geonoOfElement;
  std::map<int, int> numberOfElement;
  for (const E2ECard& c : out)
    if (c.keyword == "GELMNT1") {
      // Built like the deck's vector, but the nodes are translated to ids first. Zeros are dropped
      // because they name no node; looked up in the map they would only add an id 0 to the list.
      std::vector<int> v{int(c.values[2])};
      for (size_t i = 4; i < c.values.size(); ++i)
        if (c.values[i] != 0) v.push_back(idOfNumber[int(c.values[i])]);
      fileElems[int(c.values[0])] = v;
      // GELREF1 names an element by its FEM number, so the thickness check below needs this way
      // from the element id to that number.
      numberOfElement[int(c.values[0])] = int(c.values[1]);
    }
  // A deck element missing from the file yields an empty vector here and fails the comparison. The
  // entry this adds has a deck number, so the search for extra elements below passes over it.
  for (const auto& [number, typeAndNodes] : deckElems) EXPECT_EQ(fileElems[number], typeAndNodes) << number;
  // The point mass becomes a one-node mass element (type 11) at its node.
  int massElements = 0;
  for (const auto& [number, typeAndNodes] : fileElems)
    if (!deckElems.count(number)) {
      // Type 11 followed by node id 7. Any other element that the deck doesn't hold fails here as
      // well.
      EXPECT_EQ(typeAndNodes, (std::vector<int>{11, 7})) << number;
      ++massElements;
    }
  EXPECT_EQ(massElements, 1);

  // GELREF1: internal element number, material, ..., geometry number at index 8.
  std::map<int, double> thicknessOfGeono;
  for (const E2ECard& c : out) {
    if (c.keyword == "GELREF1" && c.values.size() > 8) geonoOfElement[int(c.values[0])] = int(c.values[8]);
    if (c.keyword == "GELTH") thicknessOfGeono[int(c.values[0])] = c.values[1];
  }
  for (const auto& [element, thickness] : {std::pair<int, double>{1001, 0.01}, {1002, 0.02}}) {
    // Three links lead to a thickness: element id to FEM number, FEM number to geometry number,
    // geometry number to the GELTH value. A broken link gives 0, which the next line then reports
    // as a geometry without a thickness.
    const int geono = geonoOfElement[numberOfElement[element]];
    ASSERT_TRUE(thicknessOfGeono.count(geono)) << element << " " << geono;
    // The tolerance leaves room for a value held in single precision, where 0.01 is off by about
    // 2e-10, yet is far below the 0.01 between the two thicknesses.
    EXPECT_NEAR(thicknessOfGeono[geono], thickness, 1e-8) << element;
  }

  // The beam: its I section's dimensions, orientation vector and end offsets; the point mass.
  auto first = [&out](const char* keyword) {
    // Returns a copy of the values of the first card with the keyword, or an empty vector if there
    // is none. That is why each use asserts the size before it indexes: a missing card then fails
    // the test and is not read out of bounds.
    for (const E2ECard& c : out)
      if (c.keyword == keyword) return c.values;
    return std::vector<double>();
  };
  const std::vector<double> giorh = first("GIORH");
  ASSERT_GE(giorh.size(), 7u);
  EXPECT_EQ(std::vector<double>(giorh.begin() + 1, giorh.begin() + 7),
            (std::vector<double>{300, 10, 150, 20, 150, 20}));
  const std::vector<double> univec = first("GUNIVEC");
  ASSERT_GE(univec.size(), 4u);
  EXPECT_EQ(std::vector<double>(univec.begin() + 1, univec.begin() + 4), (std::vector<double>{0, 0, 1}));
  const std::vector<double> eccen = first("GECCEN");
  ASSERT_GE(eccen.size(), 4u);
  // The offsets 0.1, 0.2 and 0.3 have no exact binary form, hence a tolerance here where the whole
  // numbers above are compared exactly.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(eccen[static_cast<size_t>(i) + 1], 0.1 * (i + 1), 1e-6);
  const std::vector<double> mass = first("MGMASS");
  // The 6 by 6 matrix starts at index 2 and is packed column by column from the diagonal down. The
  // first column takes six places (2 to 7), the second five (8 to 12), so the diagonal terms stand
  // at 2, 8 and 13, and 14 values are needed.
  ASSERT_GE(mass.size(), 14u);
  EXPECT_EQ(mass[2], 5);   // first diagonal term of the packed lower triangle
  EXPECT_EQ(mass[8], 6);   // second
  EXPECT_EQ(mass[13], 7);  // third
  // The general section keeps its values.
  bool general = false;
  // The card is picked by a value and not by its position, because the file may hold other GBEAMG
  // cards. 1234.5 is exact in single precision as well, so the equality is reliable.
  for (const E2ECard& c : out)
    if (c.keyword == "GBEAMG" && c.values.size() >= 14 && c.values[2] == 1234.5f) {
      general = true;
      EXPECT_EQ(c.values[3], 7);
      // Indices 4 to 13 must hold 1 to 10: ten different values, so that two of them swapped would
      // be noticed.
      for (int i = 0; i < 10; ++i) EXPECT_EQ(c.values[static_cast<size_t>(4 + i)], i + 1);
    }
  EXPECT_TRUE(general);
  // The grounded spring keeps its matrix (packed by columns).
  const std::vector<double> spring = first("MGSPRNG");
  ASSERT_GE(spring.size(), 14u);
  // In the same packing as the mass, indices 2, 3 and 4 are rows 1, 2 and 3 of the first column.
  // The 2000 at index 4 is therefore a coupling term off the diagonal, and the 3000 at index 13 is
  // the third diagonal term.
  EXPECT_EQ(spring[2], 1000);
  EXPECT_EQ(spring[4], 2000);
  EXPECT_EQ(spring[13], 3000);
}

// A grounded spring whose set a material frame text made cylindrical: the written
// transformation card holds the frame's local Cartesian axes at the spring's node
// (radial, tangential, axial), compared card by card with the deck's frame.
TEST(E2E, GroundedSpringInACylindricalFrameWritesItsLocalAxes) {
  const std::string dir = e2eTmp() + "/e2e_springframe";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_springframe/sf.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/sf.fem";
  // One node at (0, 2, 0) carries spring 1005, FEM number 5. The text card ties a cylindrical
  // frame with its origin at (0, 0, 0) to that number. The fields are 16 columns wide, so the
  // blanks that pad the names count.
  std::ofstream(deck) << "IDENT     1.00000000E+00  1.00000000E+00  1.00000000E+00\n"
                         "GCOORD    1.00000000E+00  0.00000000E+00  2.00000000E+00  0.00000000E+00\n"
                         "GELMNT1   1.00500000E+03  5.00000000E+00  1.80000000E+01  0.00000000E+00\n"
                         "          1.00000000E+00\n"
                         "GELREF1   5.00000000E+00  8.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "MGSPRNG   8.00000000E+00  1.00000000E+00  1.00000000E+03\n"
                         "TEXT      1.60000000E+01  0.00000000E+00  8.00000000E+00  7.20000000E+01\n"
                         "        UNUSED          \n"
                         "          5.00000000E+00  0.00000000E+00SPRINGFRAME     \n"
                         "        CYLINDRICAL     \n"
                         "        REFVEC            1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "        ORIGIN            0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "        AXIS1             1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "        AXIS2             0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
                         "        AXIS3             0.00000000E+00  0.00000000E+00  1.00000000E+00\n"
                         "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "sf_sf"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  int element = 0;  // the spring's FEM number
  // Type 18 marks the spring. The number is read from the written file because the forward run
  // need not repeat the deck's 5.
  for (const E2ECard& c : out)
    if (c.keyword == "GELMNT1" && c.values.size() > 2 && c.values[2] == 18) element = static_cast<int>(c.values[1]);
  ASSERT_NE(element, 0);
  // The spring's transformation card follows its element reference card.
  int transformation = 0;
  std::vector<double> written;
  // Stops one card early because the body reads the following card too. If that card is not a
  // BNTRCOS, the vector stays empty and the final comparison fails.
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i].keyword == "GELREF1" && out[i].values.size() >= 12 && out[i].values[0] == element) {
      transformation = static_cast<int>(out[i].values[11]);
      if (out[i + 1].keyword == "BNTRCOS") written = out[i + 1].values;
    }
  // The node lies at 90 degrees about the z axis, so the radial axis is (0, 1, 0), the tangential
  // (-1, 0, 0) and the axial (0, 0, 1). The comparison below is exact: a remainder such as 6e-17
  // from a computed cosine would fail it.
  ASSERT_NE(transformation, 0);
  // Rows (0 1 0), (-1 0 0), (0 0 1), written column by column, then two zeros.
  EXPECT_EQ(written, (std::vector<double>{static_cast<double>(transformation), 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0}));
  EXPECT_EQ(e2eSlurp(dir + "/Reader_JobT1.FEM.err").find("has no defined frame"), std::string::npos);
}

// Grounded springs in cylindrical frames whose FEM numbers are also the numbers of the frames
// that their sets name: every transformation card of the written file has a number of its own,
// the file reads back without a duplicate, and written again each spring names a card with the
// same local axes (radial, tangential, axial at its node, worked by hand).
TEST(E2E, GroundedSpringsWhoseNumbersMeetFrameNumbersRoundTrip) {
  const std::string dir = e2eTmp() + "/e2e_springclash";
  mkdir(dir.c_str(), 0755);
  // The second pass needs a directory of its own. A forward run writes Reader_JobT1.FEM beside its
  // database, so in a shared directory it would replace the first result. The parent directory
  // must be made first.
  mkdir((dir + "/back").c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_springclash/sc.db");
  const std::string back = e2eNewDatabase("e2e_springclash/back/sc.db");
  ASSERT_FALSE(db.empty());
  ASSERT_FALSE(back.empty());
  const std::string deck = dir + "/sc.fem";
  // A cylindrical frame for the set of the element with FEM number `element`.
  auto frameText = [](int element, const char* name, const char* origin) {
    // The pieces must keep the card's 16-column fields: the name comes padded to 16 characters,
    // the origin as three full fields, and the element number must have one digit, as a second
    // would shift the rest of the line. Starting from a std::string makes the + operators join
    // text.
    return std::string(
               "TEXT      1.60000000E+01  0.00000000E+00  8.00000000E+00  7.20000000E+01\n"
               "        UNUSED          \n") +
           "          " + std::to_string(element) + ".00000000E+00  0.00000000E+00" + name + "\n" +
           "        CYLINDRICAL     \n"
           "        REFVEC            1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
           "        ORIGIN          " +
           origin +
           "\n"
           "        AXIS1             1.00000000E+00  0.00000000E+00  0.00000000E+00\n"
           "        AXIS2             0.00000000E+00  1.00000000E+00  0.00000000E+00\n"
           "        AXIS3             0.00000000E+00  0.00000000E+00  1.00000000E+00\n";
  };
  // Two springs, FEM numbers 5 and 6, at different nodes and with matrices of their own (8 and 9),
  // so that each has its own set and its own frame. The frames differ only in their origin, (0, 0,
  // 0) and (1, 0, 0).
  std::ofstream(deck) << "IDENT     1.00000000E+00  1.00000000E+00  1.00000000E+00\n"
                         "GCOORD    1.00000000E+00  0.00000000E+00  2.00000000E+00  0.00000000E+00\n"
                         "GCOORD    2.00000000E+00  1.00000000E+00 -3.00000000E+00  0.00000000E+00\n"
                         "GELMNT1   1.00500000E+03  5.00000000E+00  1.80000000E+01  0.00000000E+00\n"
                         "          1.00000000E+00\n"
                         "GELREF1   5.00000000E+00  8.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "GELMNT1   1.00600000E+03  6.00000000E+00  1.80000000E+01  0.00000000E+00\n"
                         "          2.00000000E+00\n"
                         "GELREF1   6.00000000E+00  9.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
                         "MGSPRNG   8.00000000E+00  1.00000000E+00  1.00000000E+03\n"
                         "MGSPRNG   9.00000000E+00  1.00000000E+00  2.00000000E+03\n"
                      << frameText(5, "SPRINGFRAME5    ", "  0.00000000E+00  0.00000000E+00  0.00000000E+00")
                      << frameText(6, "SPRINGFRAME6    ", "  1.00000000E+00  0.00000000E+00  0.00000000E+00")
                      << "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "sc_sc"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  // Kept as text because it serves twice: its axes are checked, and it becomes the deck of the
  // second reverse run.
  const std::string first = e2eSlurp(dir + "/Reader_JobT1.FEM");

  // Per spring (by element id): the matrix of the card its reference card names; each card number once.
  auto springAxes = [](const std::string& text) {
    // Works in two passes over the cards: the first gathers the spring numbers and the matrices,
    // the second joins them. A GELREF1 card can stand before the BNTRCOS card it names, so one
    // pass would look up matrices not yet read.
    const std::vector<E2ECard> cards = e2eCards(text);
    std::map<int, int> idOfNumber;
    std::map<int, std::vector<double>> matrixOf;
    for (const E2ECard& c : cards) {
      if (c.keyword == "GELMNT1" && c.values.size() > 2 && c.values[2] == 18)
        idOfNumber[static_cast<int>(c.values[1])] = static_cast<int>(c.values[0]);
      if (c.keyword == "BNTRCOS" && c.values.size() == 12) {
        // emplace reports false when the number is already taken, which is how a repeated card
        // number is caught. It is an EXPECT because an ASSERT returns without a value, which a
        // lambda that returns a map can't do.
        EXPECT_TRUE(matrixOf.emplace(static_cast<int>(c.values[0]), c.values).second)
            << "transformation " << c.values[0] << " written twice";
        // Drops the leading card number, leaving eleven values. The numbers may differ between the
        // two written files, while the axes may not.
        matrixOf[static_cast<int>(c.values[0])].erase(matrixOf[static_cast<int>(c.values[0])].begin());
      }
    }
    std::map<int, std::vector<double>> axes;
    // Keyed by element id, which stays the same through both passes. A reference to a card that
    // isn't there gives an empty matrix and so fails the comparison with the expected axes.
    for (const E2ECard& c : cards)
      if (c.keyword == "GELREF1" && c.values.size() >= 12 && idOfNumber.count(static_cast<int>(c.values[0])))
        axes[idOfNumber[static_cast<int>(c.values[0])]] = matrixOf[static_cast<int>(c.values[11])];
    return axes;
  };
  // Seen from its frame's origin (1, 0, 0), node 2 lies at (0, -3, 0), which is 270 degrees. Its
  // radial and tangential axes thus have the opposite signs to those of node 1, so a mix-up of the
  // two frames can't pass.
  const std::map<int, std::vector<double>> written = springAxes(first);
  // Node 1 (0, 2, 0) about the origin: rows (0 1 0), (-1 0 0), (0 0 1); node 2 (1, -3, 0) about
  // (1, 0, 0): rows (0 -1 0), (1 0 0), (0 0 1); column by column, then two zeros.
  const std::map<int, std::vector<double>> expected = {{1005, {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
                                                       {1006, {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0}}};
  EXPECT_EQ(written, expected) << first;

  // Read back into a new database: no transformation is refused as a duplicate.
  const std::string again = dir + "/back/sc.fem";
  std::ofstream(again) << first;
  RunResult rev2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-i", again});
  ASSERT_EQ(rev2.status, 0) << rev2.out;
  // The complaint is looked for on standard output and in both message files, so it is found
  // whichever of them it goes to.
  const std::string log = rev2.out + e2eSlurp(again + ".err") + e2eSlurp(again + ".mlg");
  EXPECT_EQ(log.find("Duplicate entity id"), std::string::npos) << log;
  RunResult fwd2 = e2eRun({KRV7ZEP_EXE, "-d", back, "-j", "sc_sc"});
  ASSERT_EQ(fwd2.status, 0) << fwd2.out;
  // Compared with the values worked by hand and not with the first file, so an error repeated in
  // both passes would still show.
  EXPECT_EQ(springAxes(e2eSlurp(dir + "/back/Reader_JobT1.FEM")), expected);
}

// A load by components on a face of a solid: read into a database and written back, the card
// keeps the face's side code and the vector at each of the face's four nodes, compared card by
// card with the deck's.
TEST(E2E, SolidFaceLoadByComponentsKeepsItsSideAndVectors) {
  const std::string dir = e2eTmp() + "/e2e_solidface";
  mkdir(dir.c_str(), 0755);
  const std::string db = e2eNewDatabase("e2e_solidface/sd.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = dir + "/sd.fem";
  std::string text = "IDENT     1.00000000E+00  1.00000000E+00  1.00000000E+00\n";
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // A card line takes 8 + 4 * 16 + 1 = 73 characters and a terminating zero, well within the
  // buffer.
  char line[128];
  for (int i = 0; i < 8; ++i) {
    // Adding 1.0 and not 1 makes the node number a double, which the %E conversion requires; an
    // int passed there would be undefined behaviour.
    std::snprintf(line, sizeof line, "GCOORD  %16.8E%16.8E%16.8E%16.8E\n", i + 1.0, corners[i][0], corners[i][1],
                  corners[i][2]);
    text += line;
  }
  text +=
      "GELMNT1   1.10000000E+01  1.00000000E+00  2.10000000E+01  0.00000000E+00\n"
      "          1.00000000E+00  2.00000000E+00  3.00000000E+00  4.00000000E+00\n"
      "          5.00000000E+00  6.00000000E+00  7.00000000E+00  8.00000000E+00\n"
      "GELREF1   1.00000000E+00  3.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "          0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "MISOSEL   3.00000000E+00  2.10000000E+11  3.00000000E-01  7.85000000E+03\n"
      "          0.00000000E+00  1.20000000E-05\n"
      "BEUSLO    1.00000000E+00  2.00000000E+00  0.00000000E+00  0.00000000E+00\n"
      "          1.00000000E+00  1.20000000E+01  0.00000000E+00  1.00000000E+00\n";
  // The vector (1, 2, 3) at each of the four nodes of the face.
  text +=
      "          1.00000000E+00  2.00000000E+00  3.00000000E+00  1.00000000E+00\n"
      "          2.00000000E+00  3.00000000E+00  1.00000000E+00  2.00000000E+00\n"
      "          3.00000000E+00  1.00000000E+00  2.00000000E+00  3.00000000E+00\n";
  text += "IEND      0.00000000E+00  0.00000000E+00  0.00000000E+00  0.00000000E+00\n";
  std::ofstream(deck) << text;
  RunResult rev = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  ASSERT_EQ(rev.status, 0) << rev.out;
  RunResult fwd = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "sd_sd"});
  ASSERT_EQ(fwd.status, 0) << fwd.out;
  // The deck is parsed from the text in memory by the same function as the written file, so both
  // sides of the comparison are split into values alike.
  const std::vector<E2ECard> in = e2eCards(text);
  const std::vector<E2ECard> out = e2eCards(e2eSlurp(dir + "/Reader_JobT1.FEM"));
  int element = 0;  // the hexahedron's FEM number
  for (const E2ECard& c : out)
    if (c.keyword == "GELMNT1" && c.values.size() > 2 && c.values[2] == 21) element = static_cast<int>(c.values[1]);
  ASSERT_NE(element, 0);
  std::vector<double> want;
  for (const E2ECard& c : in)
    if (c.keyword == "BEUSLO") want = c.values;
  // Eight leading values and three components at each of four nodes make 8 + 12 = 20. The check
  // also guards the write to index 4 below.
  ASSERT_EQ(want.size(), 20u);
  // Index 4 names the loaded element by FEM number, which belongs to the file it stands in. It is
  // the one value replaced; the rest of the card must come back as the deck gave it.
  want[4] = element;
  int cards = 0;
  for (const E2ECard& c : out)
    if (c.keyword == "BEUSLO") {
      EXPECT_EQ(c.values, want);
      ++cards;
    }
  // Exactly one card: the load must be neither lost, nor written twice, nor split up by node.
  EXPECT_EQ(cards, 1);
}

TEST(E2E, UnknownElementTypeStopsTheReadWithItsRejectionNote) {
  const std::string db = e2eNewDatabase("e2e_badtype.db");
  ASSERT_FALSE(db.empty());
  const std::string deck = e2eTmp() + "/e2e_badtype.fem";
  {
    std::ifstream in(std::string(KRV_TEST_DATA_DIR) + "/krv7zep/cards/badtype4.fem", std::ios::binary);
    std::ofstream(deck, std::ios::binary) << in.rdbuf();
  }
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-i", deck});
  // The same read-error status as for the empty deck, 23 once cut to eight bits; the two cases are
  // told apart by the message files.
  EXPECT_EQ(r.status, (-1001) & 0xFF) << r.out;
  EXPECT_NE(e2eSlurp(deck + ".rej").find("Translation terminated prior to reading [Line 3]"), std::string::npos);
  EXPECT_NE(e2eSlurp(deck + ".err").find("Error: unrecognised element type: "), std::string::npos);
}

// The database is valid but holds no job, so the run fails at the lookup, and the message must
// repeat the name that was asked for.
TEST(E2E, ForwardOfAnUnknownJobEndsTheRun) {
  const std::string db = e2eNewDatabase("e2e_nojob.db");
  ASSERT_FALSE(db.empty());
  RunResult r = e2eRun({KRV7ZEP_EXE, "-d", db, "-j", "NoSuchJob"});
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_NE(r.out.find("Can't find job [NoSuchJob] in database."), std::string::npos) << r.out;
}
#endif

}  // namespace
