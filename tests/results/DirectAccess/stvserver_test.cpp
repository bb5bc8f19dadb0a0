// Solver server start-up of the structural-solver client against the
// stand-in server: the job file, the command line, the statements that
// attach further databases, the control text that loads an output file,
// and the failures that must leave nothing half-built behind.
#include "results/DirectAccess/stvserver.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../utilities/isolate.h"
#include "results/DirectAccess/stvdatabase.h"
#include "results/DirectAccess/stvrequest.h"
#include "results/DirectAccess/stvtrace.h"
#include "tests/results/DirectAccess/stvstandin.h"

namespace {

// Buffer size that checkDbset reports for whatever database is asked about. SetUp puts it back to
// 4096, so a test that needs another size sets it before starting.
int gDbsetBuffer = 4096;
// Database ids in the order the table builder was called. Empty after a failed start means the
// start never got as far as building tables.
std::vector<int> gBuilt;

// Accepts every database without opening it, which is why the one-byte files written by touch can
// pass for real databases.
int checkDbset(const char*, DraStvDbsetInfo* info) {
  info->bufferSize = gDbsetBuffer;
  return 0;
}

int buildTables(DraStvServerRecord*, int database) {
  gBuilt.push_back(database);
  return 0;
}

// A path as the job file carries it: lines of at most 71 characters, each but the last
// followed by ",\n", no line beginning or ending next to a blank.
std::string foldedAt71(const std::string& path) {
  std::string out;
  size_t at = 0;
  // The comparison is strict, so a rest of exactly 71 characters stays on one line and 72 become
  // 71 plus 1.
  while (path.size() - at > 71) {
    // cut is the index of the next line's first character. It walks back while the character on
    // either side of it is blank: with 70 letters, a blank and more text it goes from 71 to 70 to
    // 69, and the last letter moves to the next line along with the blank.
    size_t cut = at + 71;
    while (cut > at && (path[cut] == ' ' || path[cut - 1] == ' ')) --cut;
    out += path.substr(at, cut - at) + ",\n";
    at = cut;
  }
  return out + path.substr(at);
}

// Compared character for character with the job file, so the blanks before the line ends count.
const char* const kDummyDeck = "sol dummy  \ncompile dummy \nsubdmap dummy \nend \ncend \nbegin bulk \nenddata \n";

class StvServer : public ::testing::Test {
 protected:
  // Gives each test a clean client, an environment without the solver's variables, a scratch
  // folder and both hooks. The old working directory has to be read before chdir, because TearDown
  // returns to it.
  void SetUp() override {
    StandInResetClient();
    for (const char* v : {"DRA_STVR_NOVERCHK", "DRA_STVR_SDIR", "DRA_STVR_DELIVERY"}) unsetenv(v);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    home = cwd;
    // mkdtemp overwrites the six X characters in place, so dir holds the real folder name only
    // after that call.
    dir = IsolateTmpDir() + "/stvsrvXXXXXX";
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // The client names job files without a folder, and the tests look for them under dir, so dir
    // is made the working directory as well.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    // The command is passed without its extension, while the file on disk carries .exe and execute
    // permission. InstallationChecks shows the start being refused when either the file or the
    // permission is lacking.
    touch(dir + "/stavrik.exe", 0755);
    command = dir + "/stavrik";
    gDbsetBuffer = 4096;
    gBuilt.clear();
    DraStvSetDbsetCheck(checkDbset);
    DraStvSetTableBuilder(buildTables);
  }
  // The hooks are process-wide and would otherwise reach the next test. The working directory is
  // left before it is deleted, and the error_code form of remove_all keeps a failed clean-up from
  // throwing.
  void TearDown() override {
    StandInResetClient();
    DraStvSetDbsetCheck(nullptr);
    DraStvSetTableBuilder(nullptr);
    ASSERT_EQ(chdir(home.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // The stream is a temporary, closed at the end of its statement. chmod then sets the mode
  // outright, since the mode of a newly created file depends on the umask.
  static void touch(const std::string& path, mode_t mode = 0644) {
    std::ofstream(path) << "x";
    chmod(path.c_str(), mode);
  }
  static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
  // op2 is 0 for a MASTER database and 1 for an output file. The null argument leaves the memory
  // size to the client, which shows up as mem=20mb in the expected command lines.
  int start(const std::string& path, int op2, int buffer, int* database) {
    const int version[2] = {2006, 1};
    return DraStvInitServer(path.c_str(), op2, buffer, version, command.c_str(), nullptr, database);
  }
  // Folds "not registered" into 0, which cannot be mistaken for an entry because the tests check
  // that real ids are above 0.
  static int registered(const std::string& path) {
    int id = 0;
    return DraStvIsRegistered(path.c_str(), &id) ? id : 0;
  }

  // Built before SetUp and destroyed after TearDown, so it outlives both client resets. It records
  // what the client sends and can be told to fail chosen calls.
  StvStandIn server;
  std::string home, dir, command;
};

TEST_F(StvServer, FirstDatabaseStartsTheServerWithItsJobFile) {
  const std::string master = dir + "/plate.MASTER";
  touch(master);
  touch(dir + "/plate.DBALL");
  int database = 0;
  ASSERT_EQ(start(master, 0, 4096, &database), 0);
  ASSERT_GT(database, 0);
  const std::string n = std::to_string(database);
  // Long paths are folded, so the text holds the master path as the client folds it wherever the
  // scratch folder lies.
  EXPECT_EQ(server.jobFileText, "assign dbmstr" + n + "=',\n" + foldedAt71(master) + "' $ \nassign dball" + n +
                                    "=',\n" + foldedAt71(dir + "/plate.DBALL") + "' $ \ndblocate logical=dbmstr" + n +
                                    " where(version=*) convert(highqual=" + n + ") $ \n" + kDummyDeck);
  // This is the job file name followed directly by the record's keywords, whose leading blank
  // separates the two; the keywords are checked on their own below.
  EXPECT_EQ(server.startJob, "plate_DRASTV.dat delete=no  scr=yes sys148=1 mem=20mb ");
  EXPECT_EQ(server.startCommand, "'" + command + ".exe'");
  EXPECT_FALSE(exists(dir + "/plate_DRASTV.dat"));
  // The order matters: both installation queries come before the start, and the library is loaded
  // before the session opens.
  const std::vector<std::string> expected = {"installation version",
                                             "installation buffsize",
                                             "start",
                                             "loadLibrary 77 IFPL 0 1",
                                             "initSession",
                                             "wait",
                                             "flush"};
  EXPECT_EQ(server.calls, expected);
  EXPECT_EQ(gBuilt, std::vector<int>{database});
  EXPECT_EQ(DraStvIsDatabaseAttached(master.c_str()), 1);
  DraStvServerRecord* working = DraStvWorkingServer();
  EXPECT_EQ(working->initialized, 1);
  EXPECT_FLOAT_EQ(working->version, 2006.1f);
  // The record holds 8193 although 4096 was both asked for and reported. Later databases are
  // measured against this figure.
  EXPECT_EQ(working->bufferSize, 8193);
  ASSERT_EQ(DraStvServerCount(), 1);
  // The working record and the list of servers are separate, so the list entry is looked up by id
  // and checked as well.
  DraStvServerRecord* copy = DraStvFindServer(working->id);
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->group, "DRAAPI");
  EXPECT_STREQ(copy->keywords, " delete=no  scr=yes sys148=1 mem=20mb ");

  // Released last, the database stops the server and clears the tables.
  DraStvFreeDatabase(database);
  EXPECT_EQ(server.calls.back(), "stop");
  EXPECT_EQ(DraStvServerCount(), 0);
  // The pointer taken before the release is still the working record, now marked as not running.
  EXPECT_EQ(working->initialized, 0);
}

TEST_F(StvServer, MemoryBufferAndOptionsShapeTheCommandLine) {
  const std::string master = dir + "/big.MASTER";
  touch(master);
  setenv("DRA_STVR_SDIR", "/scratch/area", 1);
  setenv("DRA_STVR_DELIVERY", "/deliv", 1);
  // The check must report the same large size that is requested below. With 4096 the command line
  // has no buffsize word; with 16385 it gains one.
  gDbsetBuffer = 16385;
  const int version[2] = {2006, 1};
  int database = 0;
  ASSERT_EQ(DraStvInitServer(master.c_str(), 0, 16385, version, command.c_str(), "2gb", &database), 0);
  // The variables are read during the start, so they can go before the results are compared. If
  // the assertion above ends the test early, the next SetUp removes them.
  unsetenv("DRA_STVR_SDIR");
  unsetenv("DRA_STVR_DELIVERY");
  // sdir and delivery come from the environment, and the memory argument replaces the usual 20mb.
  EXPECT_EQ(server.startJob,
            "big_DRASTV.dat delete=no sdir=/scratch/area delivery=/deliv  scr=yes  sys148=1 mem=2gb buffsize=16385 ");
  EXPECT_EQ(DraStvWorkingServer()->bufferSize, 16385);
  // Without the DBALL file there is no DBALL assignment.
  EXPECT_EQ(server.jobFileText.find("assign dball"), std::string::npos);
}

TEST_F(StvServer, FurtherDatabasesAttachToTheRunningServer) {
  const std::string first = dir + "/a.MASTER", second = dir + "/b.MASTER", big = dir + "/c.MASTER";
  for (const std::string& p : {first, second, big}) touch(p);
  int a = 0, b = 0, c = 0;
  ASSERT_EQ(start(first, 0, 4096, &a), 0);
  server.calls.clear();
  // 8000 is more than the first database asked for but fits the 8193 held for the server. The 9000
  // tried further down does not.
  ASSERT_EQ(start(second, 0, 8000, &b), 0);
  const std::string n = std::to_string(b);
  // An attached database gets a dbloc name, not the dbmstr of the job file, and its id again
  // serves as highqual. The statements go to the running server, so no job file is involved.
  EXPECT_EQ(server.commands, (std::vector<std::string>{
                                 "assign dbloc" + n + "='" + second + "'",
                                 "dblocate  logical=dbloc" + n + " where(version=*) convert(highqual=" + n + ")"}));
  EXPECT_EQ(DraStvIsDatabaseAttached(second.c_str()), 1);
  EXPECT_EQ(gBuilt, (std::vector<int>{a, b}));
  // Attaching it again needs nothing more.
  server.commands.clear();
  EXPECT_EQ(start(second, 0, 8000, &b), 0);
  EXPECT_TRUE(server.commands.empty());
  // A larger buffer than the server's is refused before any statement.
  EXPECT_EQ(start(big, 0, 9000, &c), DRA_STV_BUFFER_TOO_SMALL);
  EXPECT_TRUE(server.commands.empty());
  // The refused database must not stay registered, because the same path is tried again below and
  // has to be treated as new.
  EXPECT_EQ(registered(big), 0);
  EXPECT_EQ(DraStvDatabaseCount(), 2);
  // A refused statement returns the server's answer and leaves no entry.
  server.commandFailures["assign dbloc"] = 17;
  testing::internal::CaptureStdout();
  EXPECT_EQ(start(big, 0, 100, &c), 17);
  // The API name in the printed report shows that the attach step failed, not the server start.
  EXPECT_NE(testing::internal::GetCapturedStdout().find(" >>> API Name: DraStvInitDatabase\n"), std::string::npos);
  EXPECT_EQ(registered(big), 0);
}

// Fails each start-up step in turn within one fixture. SetUp does not run between turns, so an
// entry left by one turn would be found by the next.
TEST_F(StvServer, AServerThatFailsToStartLeavesNothingBehind) {
  const std::string master = dir + "/plate.MASTER";
  touch(master);
  const char* steps[] = {"start", "loadLibrary", "initSession", "wait"};
  for (const char* step : steps) {
    SCOPED_TRACE(step);
    server.failures = {{step, 3}};
    server.messages = {"SERVER REFUSED THE SESSION"};
    server.calls.clear();
    int database = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(start(master, 0, 4096, &database), DRA_STV_START_FAILED);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" >>> API Name: DraStvUtilsStartServer\n >>> Receiving Mesages from STAVRIK Server ...\n\n"
                       "    SERVER REFUSED THE SESSION\n"),
              std::string::npos);
    // Fetching the server's messages is the last call made; no stop follows, whichever step
    // failed.
    EXPECT_EQ(server.calls.back(), "message DUMMY");
    // Unlike a successful start, a failed one keeps its job file on disk.
    EXPECT_TRUE(exists(dir + "/plate_DRASTV.dat"));
    EXPECT_EQ(registered(master), 0);
    EXPECT_EQ(DraStvDatabaseCount(), 0);
    EXPECT_EQ(DraStvServerCount(), 0);
    EXPECT_EQ(DraStvWorkingServer()->initialized, 0);
    EXPECT_TRUE(gBuilt.empty());
  }
}

TEST_F(StvServer, InstallationChecks) {
  const std::string master = dir + "/plate.MASTER";
  touch(master);
  int database = 0;
  server.versionText = "2002.9";
  EXPECT_EQ(start(master, 0, 4096, &database), DRA_STV_VERSION_TOO_OLD);
  server.versionText = "2006.1";
  // A failed installation query hands its own code, here 5, back to the caller, unlike the
  // start-up steps, whose codes are replaced.
  server.failures["installation"] = 5;
  EXPECT_EQ(start(master, 0, 4096, &database), 5);
  server.failures.clear();
  const int version[2] = {2006, 1};
  EXPECT_EQ(DraStvInitServer(master.c_str(), 0, 4096, version, (dir + "/missing").c_str(), nullptr, &database),
            DRA_STV_COMMAND_UNREADABLE);
  // This file exists but cannot be executed, and that gives a different answer from the missing
  // file above.
  touch(dir + "/plain.exe", 0644);
  EXPECT_EQ(DraStvInitServer(master.c_str(), 0, 4096, version, (dir + "/plain").c_str(), nullptr, &database), 4012373);
  EXPECT_EQ(DraStvInitServer(master.c_str(), 0, 4096, version, "", nullptr, &database), DRA_STV_EMPTY_COMMAND);
  // The database check's answer ends the start.
  DraStvSetDbsetCheck(nullptr);
  // With no check installed a built-in stub answers and prints one line. The exact comparison also
  // proves that nothing else was printed.
  testing::internal::CaptureStdout();
  EXPECT_NE(start(master, 0, 4096, &database), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "!!! Check_DBset stub: we should never come here !!!\n");
  // Checked once after all the refusals: none of them may leave a registered database or a job
  // file.
  EXPECT_EQ(DraStvDatabaseCount(), 0);
  EXPECT_FALSE(exists(dir + "/plate_DRASTV.dat"));
}

TEST_F(StvServer, JobFileNamesAndDballPaths) {
  // The ending is matched by case and swapped after trailing blanks and tabs are dropped. A bare
  // MASTER counts as a match, while a name shorter than the ending, or in lower case, gives an
  // empty path.
  struct Case {
    const char* master;
    const char* dball;
  } cases[] = {{"/d/plate.MASTER", "/d/plate.DBALL"},
               {"/d/plate.MASTER  \t", "/d/plate.DBALL"},
               {"/d/plate.master", ""},
               {"MASTER", "DBALL"},
               {"ASTER", ""}};
  for (const Case& c : cases) {
    // Filled beforehand so that an expected empty result has to be written by the call.
    char out[64] = "junk";
    DraStvDballPath(c.master, out, "MASTER", "DBALL");
    EXPECT_STREQ(out, c.dball) << c.master;
  }
  DraStvServerRecord s;
  int status = 0;
  StvStandIn noName;
  // A path that ends in a slash has no file name to build the job name from, hence status 2.
  DraStvWriteOp2JobFile(&s, "/d/", &status);
  EXPECT_EQ(status, 2);
  DraStvWriteOp2JobFile(&s, (dir + "/run.op2").c_str(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(s.jobFile, "run_DRASTV.dat");
  std::ifstream in(dir + "/run_DRASTV.dat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An output file gets no assign statement here; it is attached later by commands to the running
  // server.
  EXPECT_EQ(text, kDummyDeck);
}

TEST_F(StvServer, LongPathsAreFoldedAt71Characters) {
  // The two lengths sit on either side of the limit: 71 characters fit on one line, 72 need a
  // second.
  const std::string p71(71, 'a'), p72 = std::string(71, 'b') + "c";
  std::vector<char> out(512);
  // Starts at a value that is not expected, so the 0 below must come from the call.
  int status = 9;
  DraStvFoldPath(p71.c_str(), out.data(), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::string(out.data()), p71);
  DraStvFoldPath(p72.c_str(), out.data(), &status);
  EXPECT_EQ(std::string(out.data()), std::string(71, 'b') + ",\nc");
  const std::string p150 = std::string(150, 'd');
  DraStvFoldPath(p150.c_str(), out.data(), &status);
  // 150 characters split into 71, 71 and 8.
  EXPECT_EQ(std::string(out.data()), std::string(71, 'd') + ",\n" + std::string(71, 'd') + ",\n" + "dddddddd");
  // A blank at or before the cut moves it back.
  const std::string blanks = std::string(70, 'e') + " " + std::string(10, 'f');
  DraStvFoldPath(blanks.c_str(), out.data(), &status);
  EXPECT_EQ(std::string(out.data()), std::string(69, 'e') + ",\ne " + std::string(10, 'f'));
  // With blanks only, the cut moves back to the start of the line and finds no place, so the call
  // reports 1 and leaves the output empty.
  const std::string allBlank(80, ' ');
  DraStvFoldPath(allBlank.c_str(), out.data(), &status);
  EXPECT_EQ(status, 1);
  EXPECT_STREQ(out.data(), "");
  // In the job file the folded path follows the assignment's first line.
  const std::string folder = dir + "/" + std::string(80, 'g');
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string master = folder + "/m.MASTER";
  touch(master);
  int database = 0;
  ASSERT_EQ(start(master, 0, 4096, &database), 0);
  // Each fold adds two characters, a comma and a line end, so twice the path length plus a little
  // is ample.
  std::vector<char> folded(2 * master.size() + 8);
  DraStvFoldPath(master.c_str(), folded.data(), &status);
  // rfind with position 0 can match only at the very start, so this is a "begins with" test.
  EXPECT_EQ(
      server.jobFileText.rfind("assign dbmstr" + std::to_string(database) + "=',\n" + master.substr(0, 71) + ",\n", 0),
      0u);
  EXPECT_NE(server.jobFileText.find(std::string(folded.data()) + "' $ \n"), std::string::npos);
}

TEST_F(StvServer, OutputFileIsLoadedByGeneratedControlText) {
  const std::string op2 = dir + "/wing.op2";
  touch(op2);
  // Each pair holds an item's first and second name. The eight items are picked so that each takes
  // a different route through the text generator.
  server.op2Items = {{"GEOM1S", "GEOM1"}, {"GEOM1", "GEOM1X"}, {"EPT", "EPTS"},      {"MPT", "MPTS"},
                     {"DIT", "DIT"},      {"OUGV1", "OUGV1"},  {"CASECC", "CASECC"}, {"ERRORN", "ERRORN"}};
  int database = 0;
  ASSERT_EQ(start(op2, 1, 0, &database), 0);
  ASSERT_GT(database, 0);
  EXPECT_EQ(server.jobFileText, kDummyDeck);
  EXPECT_EQ(server.startJob, "wing_DRASTV.dat delete=no  scr=yes sys148=1 mem=20mb ");
  // The unit is assigned and opened before the control text runs, and released afterwards.
  EXPECT_EQ(server.commands,
            (std::vector<std::string>{"FILEALLOC 400", "ASSIGN INPUTT2='" + op2 + "' UNIT=25 STATUS=OLD",
                                      "OPENFILE  UNIT=25", "DEASSGIGN UNIT=25"}));
  // Three runs are expected: one reads the file's directory into ZUZR11, one loads the items, and
  // one deletes ZUZR11 again.
  ASSERT_EQ(server.dmaps.size(), 3u);
  const std::string head = "TYPE PARM,,I,Y,IUNIT=25 $;TYPE PARM,NDDL,CHAR8,N,ZNAME $; ZNAME='IUNIT25' $;";
  EXPECT_EQ(server.dmaps[0], head + "TYPE DB,ZUZR11 $;DELETE /ZUZR11,,,, $;OP2INFO /ZUZR11,/IUNIT $;");
  EXPECT_EQ(server.dmaps[2], head + "TYPE DB,ZUZR11 $;DELETE /ZUZR11,,,, $;$DBDIR $;");
  const std::string& load = server.dmaps[1];
  const std::string n = std::to_string(database);
  // The load text opens by setting HIGHQUAL to the database id, which ties the loaded blocks to
  // this database.
  EXPECT_EQ(load.rfind("TYPE PARM,NDDL,I,N,HIGHQUAL $;HIGHQUAL=" + n + " $;TYPE PARM,NDDL,CHAR8,N,DBOFPX,", 0), 0u);
  const std::string pieces =
      "TYPE PARM,,I,Y,IUNIT=25 $;INPUTT2 /,,,,/-1/IUNIT $;"
      // GEOM1S begins with its second name: a geometry block kept under that name.
      "TYPE DB GEOM1 $;FILE GEOM1=APPEND $;$DELETE /GEOM1,,,,$;INPUTT2 /GEOM1,,,,/0/IUNIT////////'GEOM1' $;IFPINDX "
      "/GEOM1 $;"
      // GEOM1 under another second name: made anew as GEOM1.
      "TYPE DB GEOM1,GEOM1X $;FILE GEOM1=APPEND $;$DELETE /GEOM1,,,,$;INPUTT2 /GEOM1X,,,,/0/IUNIT////////'GEOM1X' "
      "$;MAKENEW GEOM1X,,,,/GEOM1,,,,/'GEOM1'/////'GEOM1' $;DELETE /GEOM1X,,,,$;IFPINDX /GEOM1 $;"
      // EPT: a geometry block kept under its second name.
      "TYPE DB EPTS $;FILE EPTS=APPEND $;$DELETE /EPTS,,,,$;INPUTT2 /EPTS,,,,/0/IUNIT////////'EPTS' $;IFPINDX "
      "/EPTS $;"
      // MPT: made anew in the other argument order.
      "TYPE DB MPT,MPTS $;FILE MPTS=APPEND $;$DELETE /MPTS,,,,$;INPUTT2 /MPT,,,,/0/IUNIT////////'MPTS' $;MAKENEW "
      "MPT,,,,/MPTS,,,,/'MPT'/////'MPT' $;DELETE /MPT,,,,$;IFPINDX /MPTS $;"
      // DIT: kept under its key name.
      "TYPE DB DITK $;FILE DITK=APPEND $;$DELETE /DITK,,,,$;INPUTT2 /DITK,,,,/0/IUNIT////////'DIT' $;IFPINDX "
      "/DITK $;"
      // OUGV1: results.
      "TYPE DB OUGV1 $;FILE OUGV1=APPEND $;$DELETE /OUGV1,,,,$;INPUTT2 /OUGV1,,,,/0/IUNIT////////'OUGV1' $;OFPINDX "
      "/OUGV1 $;"
      // CASECC: other, under its key name.
      "TYPE DB CASECCK $;INPUTT2 /CASECCK,,,,/0/IUNIT////////'CASECC' $;"
      // ERRORN: read without a type.
      "INPUTT2 /ERRORN,,,,/0/IUNIT////////'ERRORN' $;"
      "DBDIR $;$tabpt geom1 $;$DBDICT $;";
  // Without this guard a short text would make the unsigned subtraction below wrap around, and
  // substr would throw.
  ASSERT_GE(load.size(), pieces.size());
  EXPECT_EQ(load.substr(load.size() - pieces.size()), pieces);
  EXPECT_EQ(DraStvIsDatabaseAttached(op2.c_str()), 1);
  EXPECT_EQ(gBuilt, std::vector<int>{database});
  // The same file again is refused as already processed.
  int again = 0;
  EXPECT_EQ(start(op2, 1, 0, &again), DRA_STV_OP2_REFUSED);
  // The refusal leaves the first registration and its id as they were.
  EXPECT_EQ(registered(op2), database);
}

TEST_F(StvServer, OutputFileWithRepeatedNamesIsRefused) {
  const std::string op2 = dir + "/dup.op2";
  touch(op2);
  server.op2Items = {{"OUGV1", "OUGV1"}, {"OES1X", "OES1X"}, {"OUGV1", "OUGV1"}};
  int database = 0;
  EXPECT_EQ(start(op2, 1, 0, &database), DRA_STV_OP2_FAILED);
  EXPECT_EQ(database, 0);
  EXPECT_EQ(registered(op2), 0);
  EXPECT_EQ(server.dmaps.size(), 2u);  // information and clean-up runs, no load
  // The unit is released even though the load was refused.
  EXPECT_EQ(server.commands.back(), "DEASSGIGN UNIT=25");
  EXPECT_TRUE(gBuilt.empty());
  // A directory that counts more items than its words hold is refused the
  // same way, without a load run.
  server.op2Items = {{"OUGV1", "OUGV1"}, {"OES1X", "OES1X"}};
  server.op2ItemsClaimed = 1;
  server.dmaps.clear();
  EXPECT_EQ(start(op2, 1, 0, &database), DRA_STV_OP2_FAILED);
  EXPECT_EQ(registered(op2), 0);
  EXPECT_EQ(server.dmaps.size(), 2u);
  // INPUTT2 followed by a slash is the reading statement, so its absence from both texts proves
  // that no item was loaded.
  for (const std::string& d : server.dmaps) EXPECT_EQ(d.find("INPUTT2 /"), std::string::npos) << d;
  server.op2ItemsClaimed = 0;
  // An empty directory is refused the same way.
  server.op2Items.clear();
  EXPECT_EQ(start(op2, 1, 0, &database), DRA_STV_OP2_FAILED);
  EXPECT_EQ(registered(op2), 0);
}

TEST_F(StvServer, OutputFileImportStepsByName) {
  // The directory exists only after the information run; its items come back
  // with their names cut at the first blank, and a first name listed twice
  // counts once as a repeat.
  char connection[8] = "DRAAPI";
  DraStvOp2Directory directory;
  int status = -1;
  server.op2Items = {{"OUGV1", "OUGV1"}, {"GEOM1", "GEOM1S"}, {"OUGV1", "OUGV2"}};
  // Before the information run the answer is also 1, so the return value alone does not tell a
  // missing directory from a repeated name; the empty item list does.
  EXPECT_EQ(DraStvReadOp2Info(connection, "ZUZR11", &directory, &status), 1);
  EXPECT_TRUE(directory.items.empty());
  EXPECT_EQ(DraStvAssignInputt2(connection, "/data/run.op2", 25), 0);
  EXPECT_EQ(server.commands.back(), "OPENFILE  UNIT=25");
  EXPECT_EQ(DraStvRunOp2Info(connection, 25, "ZUZR11"), 0);
  // OUGV1 is listed with two different second names and still counts as a repeat, so only first
  // names are compared. Status 0 shows that the read itself worked.
  EXPECT_EQ(DraStvReadOp2Info(connection, "ZUZR11", &directory, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(directory.words[1], 3);
  ASSERT_EQ(directory.items.size(), 3u);
  EXPECT_EQ(directory.items[1].first, "GEOM1");
  EXPECT_EQ(directory.items[1].second, "GEOM1S");
  // Without the repeat nothing repeats, and the load text names every item.
  server.op2Items.pop_back();
  EXPECT_EQ(DraStvRunOp2Info(connection, 25, "ZUZR11"), 0);
  EXPECT_EQ(DraStvReadOp2Info(connection, "ZUZR11", &directory, &status), 0);
  server.dmaps.clear();
  EXPECT_EQ(DraStvLoadOp2Blocks(connection, 25, directory, 4), 0);
  ASSERT_EQ(server.dmaps.size(), 1u);
  EXPECT_EQ(server.dmaps[0].rfind("TYPE PARM,NDDL,I,N,HIGHQUAL $;HIGHQUAL=4 $;", 0), 0u);
  EXPECT_NE(server.dmaps[0].find("INPUTT2 /OUGV1,,,,/0/IUNIT////////'OUGV1' $;OFPINDX /OUGV1 $;"), std::string::npos);
  EXPECT_NE(server.dmaps[0].find("'GEOM1S'"), std::string::npos);
  EXPECT_EQ(DraStvDeassignInputt2(connection, 25, "ZUZR11"), 0);
  EXPECT_EQ(server.commands.back(), "DEASSGIGN UNIT=25");
}

TEST_F(StvServer, OutputFileRefusedWithoutAVersionCheck) {
  const std::string op2 = dir + "/w.op2";
  touch(op2);
  setenv("DRA_STVR_NOVERCHK", "1", 1);
  int database = 0;
  // With the version check switched off the version stays 0, and an output file is refused. A
  // MASTER database still starts below.
  EXPECT_EQ(start(op2, 1, 0, &database), DRA_STV_OP2_REFUSED);
  EXPECT_FLOAT_EQ(DraStvWorkingServer()->version, 0.0f);
  EXPECT_EQ(registered(op2), 0);
  const std::string master = dir + "/m.MASTER";
  touch(master);
  EXPECT_EQ(start(master, 0, 4096, &database), 0);
  unsetenv("DRA_STVR_NOVERCHK");
  for (const std::string& c : server.calls) EXPECT_NE(c, "installation version");
}

TEST_F(StvServer, SrvrDebugLevelDropsTheKeepOption) {
  const std::string master = dir + "/m.MASTER";
  touch(master);
  const std::string cmd = command;
  const IsolatedRun run = RunIsolated({{"DRASTV_DEBUG", "SRVR1,stderr"}}, [master, cmd] {
    StvStandIn child;
    DraStvSetDebug(master.c_str(), 0);
    const int version[2] = {2006, 1};
    int database = 0;
    const int status = DraStvInitServer(master.c_str(), 0, 4096, version, cmd.c_str(), nullptr, &database);
    std::printf("%d|%s|", status, child.startJob.c_str());
  });
  // Compared with the usual command line, delete=no is gone while the blanks around it remain.
  EXPECT_EQ(run.out, "0|m_DRASTV.dat  scr=yes sys148=1 mem=20mb |");
}

TEST(StvServerAbsent, TheTranslatorBuildAnswersNoServer) {
  // No stand-in installed: the start fails cleanly and lists no message.
  StandInResetClient();
  // Filled in by hand because DraStvInitServer, which normally prepares the record, is not used
  // here.
  DraStvServerRecord s;
  std::strcpy(s.group, "DRAAPI");
  std::strcpy(s.command, "/bin/true");
  testing::internal::CaptureStdout();
  EXPECT_EQ(DraStvUtilsStartServer(&s), DRA_STV_START_FAILED);
  const std::string out = testing::internal::GetCapturedStdout();
  // The heading is printed even when there are no messages to list under it.
  EXPECT_EQ(out, "\n\n >>> API Name: DraStvUtilsStartServer\n >>> Receiving Mesages from STAVRIK Server ...\n\n");
  EXPECT_EQ(s.initialized, 0);
  EXPECT_EQ(DraStvCheckServer(&s), 1);
}

}  // namespace
