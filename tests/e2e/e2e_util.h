// Running the built programs from the end-to-end tests: a child process with
// captured output, scratch directories, new databases and FEM file cards.
#pragma once

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/file_bytes.h"

struct RunResult {
  int status = -1;  // exit status, 0..255
  std::string out;
};

// One card of a deck in the fixed format: the keyword in 8 columns, then the values in fields of
// 16 columns, four to a line, continuation lines starting with 8 blanks.
inline std::string e2eCard(const std::string& keyword, const std::vector<double>& values) {
  std::string out = keyword;
  out.resize(8, ' ');
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += "\n        ";
    char field[32];
    std::snprintf(field, sizeof field, "%16.8E", values[i]);
    out += field;
  }
  return out + "\n";
}

// 4 x 3 four-node shells in the plane z = 0 (nodes 1 to 20 row by row; elements 1 to 12, external
// ids 101 to 112, counter-clockwise seen from +z), each of material 3 with the shell geometry number
// and the transformation number given, after the deck's IDENT card.
inline std::string e2ePlateMesh(double geono, double transno) {
  std::string s = e2eCard("IDENT", {1, 1, 1});
  for (int j = 0, n = 1; j < 4; ++j)
    for (int i = 0; i < 5; ++i, ++n) s += e2eCard("GCOORD", {double(n), double(i), double(j), 0});
  for (int j = 0, e = 1; j < 3; ++j)
    for (int i = 0; i < 4; ++i, ++e) {
      const double a = j * 5 + i + 1;
      s += e2eCard("GELMNT1", {100.0 + e, double(e), 24, 0, a, a + 1, a + 6, a + 5});
    }
  for (int e = 1; e <= 12; ++e) s += e2eCard("GELREF1", {double(e), 3, 0, 0, 0, 0, 0, 0, geono, 0, 0, transno});
  return s;
}

// Shell number 50 stiffened in one direction: a plate ply (material 3, thickness card 12) and a
// stiffener (material 4, eccentricity card 20, the section card given (GBARM 30 is defined),
// spacing card 7, angle 90), with its two isotropic materials.
inline std::string e2eStiffenedShellCards(double section) {
  std::string s = e2eCard("GSLAYER", {50, 2, 1, 2});
  s += e2eCard("GSLPLATE", {1, 3, 1.2, 1, 0, 1, 12, 0});
  s += e2eCard("GSLSTIFF", {2, 4, 1.2, 1, 20, 1, section, 7, 90});
  s += e2eCard("GELTH", {12, 0.01, 5});
  s += e2eCard("GSEPSPEC", {7, 0, 1, 0, 0.6});
  s += e2eCard("GECC", {20, 1, 0.05});
  s += e2eCard("GBARM", {30, 0.2, 0.02, 0.02, 1, 1});
  s += e2eCard("MISOSEL", {3, 2.1e11, 0.3, 7850, 0, 0});
  s += e2eCard("MISOSEL", {4, 7.0e10, 0.33, 2700, 0, 0});
  return s;
}

inline std::string e2eTmp() {
  const char* tmp = std::getenv("KRV_TEST_TMP");
  std::string dir = tmp ? tmp : "/tmp";
  mkdir(dir.c_str(), 0755);
  return dir;
}

// Runs a program with arguments (no shell) in `dir`, standard output and
// standard error captured together; `env` entries "NAME=value" or "NAME" to
// unset. The child is spawned without copying this process's memory map (a
// sanitized test process maps far more than the program it starts); status
// 126 when `dir` cannot be entered, 127 when the program cannot be run.
inline RunResult e2eRun(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                        const std::string& dir = e2eTmp()) {
  RunResult r;
  std::vector<std::string> vars;
  for (char** e = environ; *e; ++e) {
    const std::string var = *e;
    const std::string name = var.substr(0, var.find('='));
    bool replaced = false;
    for (const std::string& change : env) replaced = replaced || change.substr(0, change.find('=')) == name;
    if (!replaced) vars.push_back(var);
  }
  // A name given more than once takes its last entry.
  for (size_t i = 0; i < env.size(); ++i) {
    const std::string name = env[i].substr(0, env[i].find('='));
    bool later = false;
    for (size_t j = i + 1; j < env.size(); ++j) later = later || env[j].substr(0, env[j].find('=')) == name;
    if (!later && env[i].find('=') != std::string::npos) vars.push_back(env[i]);
  }
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    r.status = 126;
    return r;
  }
  int fds[2];
  if (pipe(fds) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    r.status = 127;
    return r;
  }
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) r.out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int ws = 0;
  waitpid(pid, &ws, 0);
  r.status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 1000 + WTERMSIG(ws);
  return r;
}

#ifdef KDBINIT_EXE
// A fresh database from kdbinit; empty when it could not be made. kdbinit writes the same file
// every time, so the databases are copies of one file it made: the one KRV_E2E_FRESH_DB names
// (made by kdbinit before the test processes start), else one it makes once per test process.
inline std::string e2eNewDatabase(const std::string& name) {
  static const std::string made = [] {
    const char* fresh = std::getenv("KRV_E2E_FRESH_DB");
    struct stat st {};
    if (fresh && *fresh && stat(fresh, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return std::string(fresh);
    const std::string path = e2eTmp() + "/kdbinit_" + std::to_string(getpid()) + ".db";
    std::remove(path.c_str());
    RunResult r = e2eRun({KDBINIT_EXE, path});
    return r.status == 0 ? path : std::string();
  }();
  const std::string db = e2eTmp() + "/" + name;
  std::remove(db.c_str());
  if (made.empty()) return made;
  std::error_code ec;
  std::filesystem::copy_file(made, db, ec);
  return ec ? std::string() : db;
}
#endif

// The bytes of a file, empty when it cannot be read.
inline std::string e2eSlurp(const std::string& path) { return krvTestFileBytes(path); }

// The lines of a FEM file (each with its newline) without the DATE card and its continuation
// lines, which hold the date, the host and the user.
inline std::vector<std::string> e2eLinesWithoutDate(const std::string& text) {
  std::vector<std::string> out;
  bool inDate = false;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    eol = eol == std::string::npos ? text.size() : eol + 1;
    std::string line = text.substr(at, eol - at);
    at = eol;
    if (line.rfind("DATE    ", 0) == 0)
      inDate = true;
    else if (!line.empty() && line[0] != ' ')
      inDate = false;
    if (!inDate) out.push_back(std::move(line));
  }
  return out;
}

// Numbers of a FEM file line after its keyword; numbers may touch ("1.0e+000-1.0e+000").
inline std::vector<double> e2eNumbers(const std::string& line) {
  std::vector<double> out;
  const char* p = line.c_str() + (line.size() >= 8 ? 8 : line.size());
  for (;;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p) break;
    out.push_back(v);
    p = end;
  }
  return out;
}

// The cards of a FEM file: keyword and the numbers of its line and its continuation lines.
struct E2ECard {
  std::string keyword;
  std::vector<double> values;
};

inline std::vector<E2ECard> e2eCards(const std::string& text) {
  std::vector<E2ECard> cards;
  size_t at = 0;
  while (at < text.size()) {
    size_t eol = text.find('\n', at);
    if (eol == std::string::npos) eol = text.size();
    const std::string line = text.substr(at, eol - at);
    at = eol + 1;
    if (line.empty()) continue;
    const std::string keyword = line.substr(0, line.find(' '));
    if (!keyword.empty() && std::isalpha(static_cast<unsigned char>(keyword[0]))) {
      cards.push_back({keyword, e2eNumbers(line)});
    } else if (!cards.empty()) {
      const std::vector<double> more = e2eNumbers("        " + line.substr(line.size() >= 8 ? 8 : line.size()));
      cards.back().values.insert(cards.back().values.end(), more.begin(), more.end());
    }
  }
  return cards;
}

// The material numbers that the GELREF1, GSLPLATE and GSLSTIFF cards of a written file name (0,
// no material, left out) and that no material card of the file carries: an isotropic,
// anisotropic or plastic material card, or the mass, spring or damper matrix of a point element,
// numbered by their first value.
inline std::vector<double> e2eMaterialsWithoutCard(const std::vector<E2ECard>& cards) {
  static const std::vector<std::string> kMaterialCards = {"MISOSEL", "MISOPL", "MORSMEL", "MORSSEL",
                                                          "MORSSOL", "MGMASS", "MGSPRNG", "MGDAMP"};
  std::vector<double> carried, missing;
  for (const E2ECard& c : cards)
    for (const std::string& keyword : kMaterialCards)
      if (c.keyword == keyword && !c.values.empty()) carried.push_back(c.values[0]);
  for (const E2ECard& c : cards) {
    const bool names = c.keyword == "GELREF1" || c.keyword == "GSLPLATE" || c.keyword == "GSLSTIFF";
    if (!names || c.values.size() < 2 || c.values[1] == 0) continue;
    bool found = false;
    for (double number : carried) found = found || number == c.values[1];
    bool listed = false;
    for (double number : missing) listed = listed || number == c.values[1];
    if (!found && !listed) missing.push_back(c.values[1]);
  }
  return missing;
}
