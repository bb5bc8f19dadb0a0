// Failure report, geometry tracking log, totals report and blob chunk size.
#include "sgm/sgmstatus.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sgm/sgmblob.h"
#include "sgm/sgmmeasure.h"
#include "utilities/io/textunit.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/sys/app.h"
#include "utilities/sys/env.h"

namespace {

// First argument of the memory calls. The point and id lists and the scratch lines use 7, the
// stored error texts and the report texts 15, and a block is freed with the number it was
// allocated with.
constexpr int kTrackApp = 7;
constexpr int kTextApp = 15;
constexpr int kTrackBlock = 64;
// Start value meaning that no curve length has been recorded. The final report compares with it
// exactly, which works because the value is assigned and not computed.
constexpr float kNoShortest = 1e10f;
// The log header prints this same constant, so the text the user reads and the filter in
// trackShorter agree.
constexpr float kShortestFloor = 1e-6f;

// One session for the whole program: init, then the tracking calls, then exit or abort. Entries of
// kind k are kept in lists[k - 1]. Outside a session the tracking calls store nothing.
SgmGeometryTracking sgmTracking{};
SgmPicklistTextFn sgmPicklistText = nullptr;

const char* const kUnderscores = "______________________________________________________________________________";

// The writer takes strings, integers and reals from separate arrays, in the order in which %A%,
// %I% and %G% appear in the format.
int trackWrite(const char* text) {
  const char* strings[1] = {text};
  return TextWriteFormatted(sgmTracking.unit, "%A%", nullptr, nullptr, strings);
}
int trackWriteReal(const char* text, float value) {
  const char* strings[1] = {text};
  return TextWriteFormatted(sgmTracking.unit, "%A% %G%", nullptr, &value, strings);
}
int trackWriteInt(const char* text, int value) {
  const char* strings[1] = {text};
  return TextWriteFormatted(sgmTracking.unit, "%A% %I%", &value, nullptr, strings);
}

// Running minimum that leaves out lengths of 1e-6 and below, so a collapsed curve does not become
// the shortest: 0.5, 0.2 and 0 leave 0.2.
void trackShorter(float length) {
  if (length > kShortestFloor && length < sgmTracking.shortestLength) sgmTracking.shortestLength = length;
}

// Appends an entry; the arrays grow by 64 entries when the count plus one is
// a multiple of 64 (a list without arrays gets one block).
int trackAppend(SgmTrackList& list, const float mid[3]) {
  // Growth comes one entry early: at count 63 slot 63 still fits, but blocks becomes 2 and both
  // arrays go to 128 entries. The next step is at count 127, to 192.
  const int count = list.count;
  int blocks = 0;
  if (!list.points)
    blocks = 1;
  else if ((count + 1) % kTrackBlock == 0)
    blocks = (count + 1) / kTrackBlock + 1;
  if (blocks) {
    const unsigned entries = static_cast<unsigned>(blocks * kTrackBlock);
    auto* points = static_cast<float*>(MEM_REALLOC(kTrackApp, list.points, entries * 3 * sizeof(float)));
    if (!points) return SGM_STS_NO_MEMORY;
    // Stored before the ids are resized, because the old block may be gone after a successful
    // reallocation. If the second one fails, the list still points at valid memory and its count
    // is unchanged.
    list.points = points;
    auto* ids = static_cast<int32_t*>(MEM_REALLOC(kTrackApp, list.ids, entries * sizeof(int32_t)));
    if (!ids) return SGM_STS_NO_MEMORY;
    list.ids = ids;
    list.capacity = static_cast<int>(entries);
  }
  // An entry without a midpoint is recorded at the origin.
  for (int i = 0; i < 3; ++i) list.points[3 * count + i] = mid ? mid[i] : 0.0f;
  // The id is usually not known yet; it stays 0 until trackAssign fills it in.
  list.ids[count] = 0;
  list.count = count + 1;
  return 0;
}

// Gives the id to the entries added since the last assignment. With pending 3 and count 5, entries
// 3 and 4 get it; older ones keep theirs, and pending moves to 5.
void trackAssign(SgmTrackList& list, int32_t id) {
  for (int i = list.pending; i < list.count; ++i) list.ids[i] = id;
  list.pending = list.count;
}

}  // namespace

// Hands the status back unchanged, so a call can be wrapped in it. The value is not tested, so a
// status of 0 is printed and logged too; in the other edition neither happens.
SgmStatusCode SgmReportStatus(const char* file, int line, const char* expression, SgmStatusCode status) {
  if (AppIsOtherEdition() != 0) return status;
  std::printf("%s %d: %s = %d\n", file ? file : "", line, expression ? expression : "status", status);
  (void)SgmDbTrackStatus(status, file, line);
  return status;
}

// Returns 0 even when the line could not be written, so that logging a failure does not replace
// the failure being reported.
int SgmDbTrackStatus(SgmStatusCode status, const char* file, int line) {
  if (!sgmTracking.active) return 0;
  static const char kCode[] = "   Status code ", kFile[] = "   In file  ", kLine[] = "   On Line  ";
  const char* path = file ? file : "";
  // Counts the terminator, as sizeof does for the two labels, so the three pieces lie in the block
  // as separate C strings.
  const std::size_t n = std::strlen(path) + 1;
  // The line's texts in one block; without it the line is skipped.
  char* texts = static_cast<char*>(MEM_ALLOC(kTrackApp, static_cast<unsigned>(sizeof kCode + sizeof kFile + n)));
  if (!texts) return 0;
  std::memcpy(texts, kCode, sizeof kCode);
  std::memcpy(texts + sizeof kCode, kFile, sizeof kFile);
  std::memcpy(texts + sizeof kCode + sizeof kFile, path, n);
  const int ints[2] = {status, line};
  const char* strings[4] = {texts, texts + sizeof kCode, texts + sizeof kCode + sizeof kFile, kLine};
  (void)TextWriteFormatted(sgmTracking.unit, "%A% %I% %A% %A% %A% %I%", ints, nullptr, strings);
  MEM_FREE(kTrackApp, texts);
  return 0;
}

// The result is a string literal and must not be freed. Codes without a case share the default
// name.
const char* SgmTrackingLogName(int company) {
  switch (company) {
    case SGM_COO_PROENGINEER:
      return "ProENGINEER_Geometry.log";
    case SGM_COO_CADDS:
      return "ComputerVision_Geometry.log";
    case SGM_COO_EUCLID:
      return "EUCLID_Geometry.log";
    case SGM_COO_CATIA:
      return "CATIA_Geometry.log";
    case SGM_COO_IGES:
      return "IGES_Geometry.log";
    case SGM_COO_UNIGRAPHICS:
      return "Unigraphics_Geometry.log";
    case SGM_COO_PDES:
      return "STEP_Geometry.log";
    case 61693:
      return "Source61693_Geometry.log";
    default:
      return "TKV_KORVIN_Geometry.log";
  }
}

// During a running session a further call returns 0 and changes nothing: the open log keeps its
// name and description.
int SgmDbInitGeometryTracking(int company, const char* description) {
  if (sgmTracking.active) return 0;
  sgmTracking.shortestLength = kNoShortest;
  sgmTracking.active = 0;
  // Only drops the pointers. SgmDbFreeGeometryTracking has released the arrays by the time a
  // session has ended.
  for (SgmTrackList& l : sgmTracking.lists) l = SgmTrackList{};
  const char* name = SgmTrackingLogName(company);
  int unit = 0;
  if (int st = TextOpen(name, "VRWN", nullptr, nullptr, &unit)) {
    std::printf("%s%s\n", "Unable to open geometry tracking file ", name);
    return st;
  }
  sgmTracking.unit = unit;
  (void)trackWrite("              G E O M E T R Y    T R A C K I N G    R E S U L T S");
  (void)trackWrite(kUnderscores);
  {
    const char* strings[2] = {"FILE : ", description ? description : ""};
    (void)TextWriteFormatted(unit, "%A% %A%", nullptr, nullptr, strings);
  }
  (void)trackWrite("This file keeps track of some geometry metrics which help the user determine");
  (void)trackWrite("the validity of the model.  The following metrics are tracked:");
  (void)trackWriteReal("1. The length of the shortest curve greater than ", kShortestFloor);
  static const char* const kLines[] = {
      "   The curve may have a length less than the geometric tolerance.",
      "2. The number of degenerate curves where the length of the curve is less",
      "   than the geometric tolerance (it may be zero length).",
      "3. The number of sliver or gap surfaces.  Gap surfaces are bi-parametric",
      "   surfaces which have two degenerate edges (degenerate curves as defined in",
      "   (2)) opposite of each other.",
      "4. The number of degenerate gap surfaces.  This is a subset of (3) where the",
      "   non-degenerate edges have been equivalenced such that they are represented",
      "   by the same curve.",
      "5. The number of 'topological glue' surfaces.  These surfaces trimmed surfaces",
      "   which have a zero or very small surface area.  They are used by certain",
      "   geometric modellers to create a valid topology model where surfaces come",
      "   together forming 'T' joints",
      "6. The number of B-Rep face surfaces which are automatically edited during",
      "   during import.",
      "7. Tracks errors from external systems.  These are errors which occur during",
      "   operations occuring in systems external to KORVIN, but are passed to",
      "   KORVIN to help explain possible failures during file import.",
  };
  for (const char* line : kLines) (void)trackWrite(line);
  (void)trackWrite(kUnderscores);
  (void)trackWrite("ERRORS:");
  // Set last: when the log cannot be opened, tracking stays off and the tracking calls do not
  // write to a unit that was not opened.
  sgmTracking.active = 1;
  return 0;
}

// The kind is checked before the session, so a kind outside 1 to 5 gives -1 even when tracking is
// off. The id is not known here; SgmDbTrackGeometryId supplies it afterwards.
int SgmDbTrackGeometry(int kind, const int32_t* blob, const float mid[3]) {
  if (kind < 1 || kind > 5) return -1;
  if (!sgmTracking.active) return 0;
  if (kind == 1) {
    if (!blob) return SGM_STS_BAD_INPUT;
    float cached = 0.0f;
    // The length is a float kept in an integer word, so its bits are copied rather than converted.
    std::memcpy(&cached, blob + SGM_CURVE_LENGTH_WORD, sizeof cached);
    // A stored length only feeds the minimum, and the curve is not listed. With 0 in the word, the
    // curve is appended and its length is measured from the blob.
    if (cached != 0.0f) {
      trackShorter(cached);
      return 0;
    }
    if (int st = trackAppend(sgmTracking.lists[0], mid)) return st;
    const double length = SgmBlobCurveLength(blob);
    trackShorter(static_cast<float>(length));
    return 0;
  }
  return trackAppend(sgmTracking.lists[kind - 1], mid);
}

// Called after the geometry has been recorded. A negative kind addresses the same lists as the
// positive one but assigns id 0. Unlike in SgmDbTrackGeometry, an unknown kind gives 0.
int SgmDbTrackGeometryId(int kind, int32_t id) {
  if (!sgmTracking.active) return 0;
  const int k = kind < 0 ? -kind : kind;
  if (kind < 0) id = 0;
  if (k < 1 || k > 5) return 0;
  trackAssign(sgmTracking.lists[k - 1], id);
  // One surface can be entered in several lists, so its id goes to the later surface lists as
  // well: kind 2 also settles kinds 3 and 4, and kind 3 also settles 4. Kind 5 is assigned by its
  // own call.
  if (k == 2) {
    trackAssign(sgmTracking.lists[2], id);
    trackAssign(sgmTracking.lists[3], id);
  } else if (k == 3) {
    trackAssign(sgmTracking.lists[3], id);
  }
  return 0;
}

int SgmDbTrackCurveLength(float length) {
  if (sgmTracking.active) trackShorter(length);
  return 0;
}

int SgmDbTrackExternalError(const char* text) {
  if (!sgmTracking.active || !text) return 0;
  SgmGeometryTracking& t = sgmTracking;
  // Full, which includes the first call with both at 0. The table grows by 64 pointers.
  if (t.errorCount == t.errorCapacity) {
    const int capacity = t.errorCapacity + kTrackBlock;
    auto* errors = static_cast<char**>(
        MEM_REALLOC(kTextApp, t.errors, static_cast<unsigned>(capacity) * static_cast<unsigned>(sizeof(char*))));
    if (!errors) return SGM_STS_NO_MEMORY;
    t.errors = errors;
    t.errorCapacity = capacity;
  }
  // The text is copied, so the caller may reuse its buffer. The copy belongs to the table until
  // SgmDbFreeGeometryTracking.
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MEM_ALLOC(kTextApp, static_cast<unsigned>(n)));
  if (!copy) return SGM_STS_NO_MEMORY;
  std::memcpy(copy, text, n);
  // The count goes up only once the copy exists, so a failed allocation leaves no empty entry for
  // the report to read.
  t.errors[t.errorCount++] = copy;
  return 0;
}

int SgmDbExitGeometryTracking() {
  if (!sgmTracking.active) return 0;
  char* line1 = static_cast<char*>(MEM_ALLOC(kTrackApp, 80));
  char* line2 = static_cast<char*>(MEM_ALLOC(kTrackApp, 80));
  // Checked before anything is written: on failure the session stays active with its log open, and
  // the call can be repeated.
  if (!line1 || !line2) {
    MEM_FREE(kTrackApp, line1);
    MEM_FREE(kTrackApp, line2);
    return SGM_STS_NO_MEMORY;
  }
  SgmGeometryTracking& t = sgmTracking;
  (void)trackWrite(kUnderscores);
  (void)trackWrite("METRICS: ");
  (void)trackWriteReal("Shortest Curve Length: ", t.shortestLength == kNoShortest ? 0.0f : t.shortestLength);
  static const char* const kCounts[5] = {
      "Number of Degenerate Curves: ", "Number of Gap Surfaces: ", "Number of Degenerate Gap Surfaces: ",
      "Number of 'Topological Glue' Surfaces: ", "Number of B-Rep face surfaces edited during import: "};
  static const char* const kHeads[5] = {"   Center Coordinates and ID's of the Degenerate Curves:",
                                        "   Center Coordinates and ID's of the Gap Surfaces: ",
                                        "   Center Coordinates and ID's of the Degenerate Gap Surfaces:",
                                        "   Center Coordinates and ID's of the 'Topological Glue' Surfaces: ",
                                        "   Center Coordinates and ID's of the edited B-Rep face surfaces: "};
  for (int k = 0; k < 5; ++k) {
    const SgmTrackList& l = t.lists[k];
    (void)trackWriteInt(kCounts[k], l.count);
    // An empty list shows its count without a heading.
    if (l.count <= 0) continue;
    (void)trackWrite(kHeads[k]);
    // The entity-description service of this program gives no pick text.
    const char* none = k == 0 ? "No Curve Written To the Database" : "No Surface Written To the Database";
    // Three reals are taken from each entry's place in the packed array, so entry 2 starts at
    // points[6].
    for (int i = 0; i < l.count; ++i) {
      const char* strings[3] = {"          [ ", " ]  : ", none};
      (void)TextWriteFormatted(t.unit, "%A% %G% %G% %G% %A% %A%", nullptr, l.points + 3 * i, strings);
    }
  }
  (void)trackWriteInt("External System Errors: ", t.errorCount);
  for (int e = 0; e < t.errorCount; ++e) {
    const char* p = t.errors[e];
    // Splits the text at newlines, then each line into pieces that fit the 80-byte buffer: 200
    // characters give 79, 79 and 42. The inner loop runs at least once, so an empty line is
    // written as one, while 158 characters give just two pieces.
    for (;;) {
      const char* nl = std::strchr(p, '\n');
      std::size_t len = nl ? static_cast<std::size_t>(nl - p) : std::strlen(p);
      // Pieces of at most 79 characters.
      do {
        const std::size_t take = len < 79 ? len : 79;
        std::memcpy(line1, p, take);
        line1[take] = '\0';
        (void)trackWrite(line1);
        p += take;
        len -= take;
      } while (len > 0);
      if (!nl) break;
      p = nl + 1;
    }
  }
  MEM_FREE(kTrackApp, line1);
  MEM_FREE(kTrackApp, line2);
  (void)TextClose(t.unit, "K");
  return SgmDbFreeGeometryTracking();
}

// Ends the session without the metrics section, and closes the log with a different mode from the
// normal exit.
int SgmDbAbortGeometryTracking() {
  if (!sgmTracking.active) return 0;
  (void)TextClose(sgmTracking.unit, "D");
  return SgmDbFreeGeometryTracking();
}

// Does not close the log, and clears its unit number, so exit and abort close it first. The
// shortest length is left alone; the next init sets it.
int SgmDbFreeGeometryTracking() {
  SgmGeometryTracking& t = sgmTracking;
  t.active = 0;
  for (SgmTrackList& l : t.lists) {
    MEM_FREE(kTrackApp, l.points);
    MEM_FREE(kTrackApp, l.ids);
    // Null arrays and zero counts make the first append of the next session allocate a fresh
    // block.
    l = SgmTrackList{};
  }
  for (int e = 0; e < t.errorCount; ++e) MEM_FREE(kTextApp, t.errors[e]);
  MEM_FREE(kTextApp, t.errors);
  t.errors = nullptr;
  t.errorCount = 0;
  t.errorCapacity = 0;
  t.unit = 0;
  return 0;
}

// Gives the live state, not a copy: changes made through the pointer affect the running session.
SgmGeometryTracking* SgmDbGetTrackingState() { return &sgmTracking; }

// Until a builder is set, the totals messages carry the count and the word with an empty id text.
void SgmSetPicklistTextBuilder(SgmPicklistTextFn builder) { sgmPicklistText = builder; }
SgmPicklistTextFn SgmGetPicklistTextBuilder() { return sgmPicklistText; }

namespace {

// The message of one list: (count, word, compressed id text); 0, 1000025.
int totalReportList(int message, const char* word, int count, const int* ids) {
  // The builder runs twice: without a buffer it returns the text length, then it fills a buffer
  // one byte longer for the terminator.
  int length = sgmPicklistText ? sgmPicklistText("", count, ids, 0, nullptr) : 0;
  char* text = static_cast<char*>(MEM_ALLOC(kTextApp, static_cast<unsigned>(length + 1)));
  if (!text) return SGM_STS_NO_MEMORY;
  text[0] = '\0';
  if (sgmPicklistText) (void)sgmPicklistText("", count, ids, length + 1, text);
  const int ints[1] = {count};
  const char* strings[2] = {word, text};
  (void)MsgToFormC(message, 1, 38000000, ints, nullptr, 2, strings);
  MEM_FREE(kTextApp, text);
  return 0;
}

// Row in the word tables and offset for the message numbers: types 1 to 4 give 0 to 3, 174 gives 4
// and 175 gives 5. Callers must test for -1 before indexing.
int typeSlot(int type) {
  switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
      return type - 1;
    case 174:
      return 4;
    case 175:
      return 5;
    default:
      return -1;
  }
}

}  // namespace

void SgmUTotalReport(int type, int count1, const int* ids1, int count2, const int* ids2, int operation, int quiet,
                     int* status) {
  // Indexed by the operation itself, which starts at 1; the leading 0 is filler.
  static const int kMessage[9] = {0, 38000110, 38000300, 38000456, 38000225, 38001100, 38001300, 38001320, 38001323};
  static const char* const kWords1[6][2] = {{"Grid ", "Grids "}, {"Line ", "Lines "},   {"Patch ", "Patches "},
                                            {"Hpat ", "Hpats "}, {"Plane ", "Planes "}, {"Vector ", "Vectors "}};
  static const char* const kWords2[6][2] = {{"Point ", "Points "}, {"Curve ", "Curves "}, {"Surface ", "Surfaces "},
                                            {"Solid ", "Solids "}, {"Plane ", "Planes "}, {"Vector ", "Vectors "}};
  *status = 0;
  // An unknown operation produces no message, yet a positive count with an unknown type still
  // fails.
  const bool known = operation >= 1 && operation <= 8;
  const int slot = typeSlot(type);
  if (count1 > 0) {
    if (slot < 0) {
      *status = SGM_STS_BAD_ENTITY_TYPE;
      return;
    }
    // The comparison picks the column: a count of 1 gives the singular, others the plural. A
    // failure here ends the report before the second list.
    if (known && (*status = totalReportList(kMessage[operation], kWords1[slot][count1 != 1], count1, ids1))) return;
  }
  if (count2 > 0) {
    if (slot < 0) {
      *status = SGM_STS_BAD_ENTITY_TYPE;
      return;
    }
    if (known && (*status = totalReportList(kMessage[operation], kWords2[slot][count2 != 1], count2, ids2))) return;
  }
  // From here on, both lists are empty and the caller wants to be told so.
  if (count1 > 0 || count2 > 0 || quiet || !known) return;
  int none = 0;
  switch (operation) {
    case 1:
      none = 38000111;
      break;
    case 2:
      none = 38000301;
      break;
    case 3:
      none = 38000457;
      break;
    case 4:
      // The numbers are three apart here, so type 3, slot 2, gives 38000208. The other operations
      // with a slot offset step by one.
      none = slot >= 0 && slot < 4 ? 38000202 + 3 * slot : 0;
      break;
    case 5:
      none = slot >= 0 && slot < 4 ? 38001113 + slot : 0;
      break;
    case 6:
      none = slot >= 0 && slot < 4 ? 38001301 + slot : slot == 4 ? 38001313 : slot == 5 ? 38001314 : 0;
      break;
    case 8:
      none = slot >= 0 && slot < 4 ? 38000340 + slot : 0;
      break;
    default:
      break;
  }
  // Stays 0 for operation 7 and for types without a message of their own; nothing is issued then
  // and the status remains 0.
  if (none) (void)MsgToFormC(none, 1, 38000000, nullptr, nullptr, 0, nullptr);
}

// Entry for callers that pass everything by address. The scalar pointers are read at once and must
// not be null, even when a count is 0.
void SGM_U_TOTAL_REPORT(const int* type, const int* count1, const int* ids1, const int* count2, const int* ids2,
                        const int* operation, const int* quiet, int* status) {
  SgmUTotalReport(*type, *count1, ids1, *count2, ids2, *operation, *quiet, status);
}

// The environment is read on each call, so a changed setting takes effect at the next one. Unset
// or empty gives 4000; otherwise the leading number counts, so 8000 gives 8000 and text without
// one gives 0.
int SgmGetBlobChunkSize() {
  // Room for eight characters and the terminator; zeroed so that an unset variable reads as empty.
  char buffer[9] = {};
  (void)UtlGetEnv("KV8_SGM_BLOB_CHUNK", sizeof buffer, buffer);
  if (!buffer[0]) return 4000;
  return std::atoi(buffer);
}
