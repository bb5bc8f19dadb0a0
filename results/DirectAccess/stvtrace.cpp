/*
 * Holds two process-wide statics, the trace state and the connection's result options, and the
 * routines that fill and read them. Opening the dump picks the stream and reads the category
 * levels from the environment; the trace writers then take a FILE pointer that is null when their
 * category is off, and print nothing for null. A traced routine calls begin, passes the pointer it
 * got to its own trace lines and last to end. The options keep their zero defaults until a
 * connection sets them. No lock guards either static.
 */
#include "results/DirectAccess/stvtrace.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "results/DirectAccess/draparams.h"

namespace {

constexpr int stvTraceLevels = 8;
constexpr size_t stvTraceValueRoom = 255;

struct StvTraceState {
  FILE* dump = nullptr;
  FILE* message = nullptr;
  // One slot more than the highest category, so a category number indexes its level directly; slot
  // 0 stays unused.
  int levels[stvTraceLevels + 1] = {};
};

StvTraceState& stvTrace() {
  static StvTraceState state;
  return state;
}

DraStvResultOptions& stvOptions() {
  static DraStvResultOptions options;
  return options;
}

// The value of an environment variable, or null when it is not set.
const char* stvEnv(const char* name) { return std::getenv(name); }

std::string stvUpper(const char* text, size_t limit) {
  std::string s(text, strnlen(text, limit));
  // The cast to unsigned char matters where char is signed: toupper is undefined for negative
  // values other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool stvOwnFile(FILE* f) { return f && f != stdout && f != stderr; }

}  // namespace

// Upper-cases the text but not the keyword, so the keyword must come in capitals. The first
// occurrence decides: "table2,clnt" gives 2 for TABLE and 1 for CLNT, and "MAP0" gives 1 because 0
// is not accepted as a level digit.
int DraStvDebugLevel(const char* value, const char* keyword) {
  if (!value) return 0;
  const std::string text = stvUpper(value, stvTraceValueRoom);
  if (text.empty()) return 0;
  const size_t at = text.find(keyword);
  if (at == std::string::npos) return 0;
  const size_t after = at + std::strlen(keyword);
  const char c = after < text.size() ? text[after] : '\0';
  return c >= '1' && c <= '9' ? c - '0' : 1;
}

void DraStvOpenDumpFile(const char* name) {
  StvTraceState& s = stvTrace();
  if (!s.message) s.message = stderr;
  // An open dump keeps its stream and levels, so a second name has no effect until the file is
  // closed.
  if (s.dump) return;
  if (const char* debug = stvEnv("DRASTV_DEBUG")) {
    std::fprintf(s.message, "%s=\"%s\"\n", "DRASTV_DEBUG", name);
    if (std::strncmp(name, "stderr", 6) == 0)
      s.dump = stderr;
    else if (std::strncmp(name, "stdout", 6) == 0)
      s.dump = stdout;
    else
      s.dump = std::fopen(name, "wt");
    if (!s.dump) s.dump = stderr;
    static const struct {
      int index;
      const char* keyword;
    } categories[] = {{1, "MAP"}, {2, "TABLE"}, {3, "SELECT"}, {4, "MY_PROC"}, {5, "DRA"}, {6, "SRVR"}, {8, "CLNT"}};
    for (const auto& c : categories) s.levels[c.index] = DraStvDebugLevel(debug, c.keyword);
  }
  // Comes after the category loop so that it replaces the MY_PROC level taken from DRASTV_DEBUG;
  // text without a leading number gives 0 and switches the category off.
  if (const char* option = stvEnv("DRA_DEBUG_OPTION")) s.levels[DRA_STV_DEBUG_MY_PROC] = std::atoi(option);
  if (!s.dump) s.dump = stderr;
}

void DraStvSetDebug(const char* path, int useStdout) {
  if (useStdout) {
    DraStvOpenDumpFile("stdout");
    return;
  }
  const char* debug = stvEnv("DRASTV_DEBUG");
  if (!debug) return;
  std::string lower(debug, strnlen(debug, stvTraceValueRoom));
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string name;
  if (lower.find("stdout") != std::string::npos)
    name = "stdout";
  else if (lower.find("stderr") != std::string::npos)
    name = "stderr";
  else
    name = std::string(path ? path : "") + ".dump";
  DraStvOpenDumpFile(name.c_str());
}

int DraStvDebugFlag(int index) { return index >= 1 && index <= stvTraceLevels ? stvTrace().levels[index] : 0; }

FILE* DraStvDebugFile(int index) { return DraStvDebugFlag(index) ? stvTrace().dump : nullptr; }

bool DraStvDumpOpen() { return stvTrace().dump != nullptr; }

void DraStvCloseDumpFile() {
  StvTraceState& s = stvTrace();
  if (!stvOwnFile(s.dump)) return;
  std::fprintf(s.message ? s.message : stderr, "Closing the dump file\n");
  std::fclose(s.dump);
  // Cleared so that DraStvDebugFile answers null instead of a closed stream and a later open can
  // choose a file again. The levels stay as they were.
  s.dump = nullptr;
}

FILE* DraStvTraceBegin(const char* routine) {
  FILE* dump = DraStvDebugFlag(DRA_STV_DEBUG_CLNT) ? DraStvDebugFile(DRA_STV_DEBUG_CLNT) : nullptr;
  DraStvTraceStr(dump, routine, "<DEBUG>", "<BEGIN>");
  return dump;
}

void DraStvTraceStr(FILE* dump, const char* routine, const char* label, const char* text) {
  if (!dump) return;
  std::fprintf(dump, "%s: %s %s\n", routine, label, text ? text : "");
}

void DraStvTraceInts(FILE* dump, const char* routine, const char* label, int width, int count, const int* values) {
  if (!dump) return;
  std::fprintf(dump, "%s: %s", routine, label);
  for (int k = 0; k < count; ++k) std::fprintf(dump, "%*d", width, values[k]);
  std::fputc('\n', dump);
}

void DraStvTraceEnd(FILE* dump, const char* routine, int status) {
  DraStvTraceInts(dump, routine, "error", 10, 1, &status);
  DraStvTraceStr(dump, routine, "<DEBUG>", "<END>");
}

void DraStvSetResultOptions(const DraJobParams* params) {
  DraStvResultOptions& o = stvOptions();
  o = DraStvResultOptions{};
  char value[DRA_PARAM_VALUE_ROOM];
  // Tests a prefix in capitals: "ONLY" counts as on, "on" does not.
  const auto on = [&](int index) {
    DraParamsGetValue(params, index, value);
    return std::string_view(value).starts_with("ON") ? 1 : 0;
  };
  o.invariants = on(8);
  o.rotations = on(7);
  o.principalDirections = on(9);
  DraParamsGetValue(params, 10, value);
  if (std::strncmp(value, "Nodal", 5) == 0)
    o.nodalPositions = 1;
  else if (std::strncmp(value, "Centroidal", 10) == 0)
    o.centroidalPositions = 1;
  DraParamsGetValue(params, 11, value);
  o.divisionTolerance = static_cast<float>(std::atof(value));
  DraParamsGetValue(params, 12, value);
  o.numericalTolerance = static_cast<float>(std::atof(value));
  o.titleDescription = on(40);
}

const DraStvResultOptions& DraStvGetResultOptions() { return stvOptions(); }
// The skip queries invert the stored flag: an option still at its default 0 answers 1.
int DraStvSkipInvariants() { return stvOptions().invariants == 0 ? 1 : 0; }
int DraStvSkipPrincipal() { return stvOptions().principalDirections == 0 ? 1 : 0; }
int DraStvSkipRotations() { return stvOptions().rotations == 0 ? 1 : 0; }
int DraStvNodalPositions() { return stvOptions().nodalPositions; }
int DraStvCentroidalPositions() { return stvOptions().centroidalPositions; }
int DraStvTitleDescription() { return stvOptions().titleDescription; }
