// Pick-list decoding with existence lookups, id sets over the list manager's
// id pools, and fixed-record copies of decoded chains.
#include "lp/decoder/lpdeclookup.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "db/fem/conn/dbconn.h"
#include "db/fem/coord/dbcoord.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/mpc/dbmpc.h"
#include "db/fem/node/nodeelemcache.h"
#include "db/geometry/geomlabel.h"
#include "lp/decoder/lpkeywords.h"
#include "utilities/lm/idd.h"
#include "utilities/memory/mem.h"

// Decodes pick lists, keeps only entities the database holds, and flattens decoded chains into
// fixed records. The lookup decoder takes the chain from LpPicklistDecoder, cuts each checked
// range into runs of existing ids, links a node for each further run, and then sweeps out empty
// ranges. Nodes are checked in batches, long frame ranges through an id set, and the rest one id
// at a time. The fixed-record entry points share one copy step that also frees the chain. The
// id-set functions are a thin layer over the list manager's pools.
int LpDecoderLookupId(int label, int* id) { return DbGetVectorIdFromLabel(label, id); }

int LpDecoderLookupId2(int label, int* id) { return DbGetPlaneIdFromLabel(label, id); }

int LpIdSetInit() { return IDD_Init(); }

int LpIdSetReady() { return IDD_Ready(); }

int LpIdSetCreate(const char* name, int* set) { return IDD_NewPool(set, name); }

int LpIdSetAdd(int set, int id) { return IDD_Load(set, id); }

int LpIdSetNext(int set, int id, int flags, int* found) {
  const bool down = (flags & LP_ID_SET_DOWNWARDS) != 0;
  const bool strict = (flags & LP_ID_SET_NEXT) != 0;
  long long from = id;
  // The seek starts beside the id so that the id itself can be found: for id 7 it starts from 6
  // going up and from 8 going down. With LP_ID_SET_NEXT it starts from 7.
  if (!strict) from += down ? 1 : -1;
  if (from < INT_MIN || from > INT_MAX) return IDD_BAD_ID;
  return IDD_SeekId(set, static_cast<int>(from), down ? IDD_SEEK_BACKWARDS : 0, found);
}

int LpIdSetDelete(int set) { return IDD_RemovePool(set); }

int LpIdSetTerm() { return IDD_Exit(); }

namespace {

constexpr int kLpLookupNodeBatch = 4096;

// The frame labels of the database as an id set, made at most once per call.
struct LpLookupFrameSet {
  // Set on the first attempt, successful or not, so a failed build is not repeated for each frame
  // range.
  bool tried = false;
  bool inUse = false;
  // Records that this object started the pool, and so has to end it; a pool that was already
  // running is left alone.
  bool madePool = false;
  // Id sets take positive ids only, so label 0 is remembered here instead.
  bool hasZero = false;
  int set = 0;

  // True when the set holds the frames; false to look labels up one by one.
  bool prepare() {
    if (tried) return inUse;
    tried = true;
    int count = 0;
    if (DbCountCoordFrames(&count) != 0 || count <= 0) return false;
    if (LpIdSetReady() != 0) {
      if (LpIdSetInit() != 0) return false;
      madePool = true;
    }
    if (LpIdSetCreate("coord", &set) != 0) return false;
    inUse = true;
    bool any = false;
    if (DbGetAllCoordFrameIds() == 0) {
      for (int id = 0; DbGetNextCoordFrameId(&id) == 0;) {
        if (id == 0)
          hasZero = true;
        else if (LpIdSetAdd(set, id) == 0)
          any = true;
      }
    }
    // With no positive label the set is of no use. The caller then looks labels up singly, which
    // also covers a database whose only frame is 0.
    if (!any) {
      LpIdSetDelete(set);
      inUse = false;
    }
    return inUse;
  }

  ~LpLookupFrameSet() {
    // The set goes before its pool. prepare() clears inUse when it deletes the set itself, so the
    // set is not deleted twice.
    if (inUse) LpIdSetDelete(set);
    if (madePool) LpIdSetTerm();
  }
};

// Nodes must not come here, since the default case would call them existing; lpLookupFilterNode
// sends them to lpLookupNodes. Geometry is looked up by label, while elements, MPCs and connectors
// are tested by the number itself.
bool lpLookupExists(const LpDecoderNode& n, int label) {
  int id = 0;
  if (n.classRow == LP_ROW_GEOMETRY) {
    switch (n.subclass) {
      case LP_GEO_POINT:
      case LP_GEO_GRID:
        return DbGetPointIdByLabel(label, &id) == 0;
      case LP_GEO_CURVE:
      case LP_GEO_LINE:
        return DbGetCurveIdFromLabel(label, &id) == 0;
      case LP_GEO_SURFACE:
      case LP_GEO_PATCH:
        return DbGetSurfaceIdFromLabel(label, &id) == 0;
      case LP_GEO_SOLID:
      case LP_GEO_HYPERPATCH:
        return DbGetSolidIdFromLabel(label, &id) == 0;
      case LP_GEO_COORD:
        return DbGetCoordFrameIdByLabel(label, &id) == 0;
      case LP_GEO_VECTOR:
        return LpDecoderLookupId(label, &id) == 0;
      case LP_GEO_PLANE:
        return LpDecoderLookupId2(label, &id) == 0;
      default:
        return true;
    }
  }
  switch (n.subclass) {
    case LP_FEM_ELEMENT:
      return DbFElemExists(label) != 0;
    case LP_FEM_MPC: {
      int flag = 0;
      return DbFMpcExist(1, &label, &flag) == 0 && flag != 0;
    }
    case LP_FEM_CONNECTOR:
      return DbConnectorExists(label) != 0;
    default:
      return true;
  }
}

// The classes listed here must match the cases of lpLookupExists, plus nodes. A class left out
// keeps its range without any check for existence.
bool lpLookupFiltered(const LpDecoderNode& n) {
  if (n.classRow == LP_ROW_FEM)
    return n.subclass == LP_FEM_NODE || n.subclass == LP_FEM_ELEMENT || n.subclass == LP_FEM_MPC ||
           n.subclass == LP_FEM_CONNECTOR;
  if (n.classRow != LP_ROW_GEOMETRY) return false;
  switch (n.subclass) {
    case LP_GEO_POINT:
    case LP_GEO_GRID:
    case LP_GEO_CURVE:
    case LP_GEO_LINE:
    case LP_GEO_SURFACE:
    case LP_GEO_PATCH:
    case LP_GEO_SOLID:
    case LP_GEO_HYPERPATCH:
    case LP_GEO_COORD:
    case LP_GEO_VECTOR:
    case LP_GEO_PLANE:
      return true;
    default:
      return false;
  }
}

// True when stepping from `from` can reach or pass `to`. 10 to 1 is proper by -1 but not by 1, a
// single id is proper with either sign, and a step of 0 is not proper.
bool lpLookupProper(const LpDecoderNode* n) {
  return (n->step > 0 && n->from <= n->to) || (n->step < 0 && n->from >= n->to);
}

// The runs of existing ids of a node's aligned range, in step order.
class LpLookupRuns {
 public:
  explicit LpLookupRuns(int step) : step_(step) {}
  // Ids must arrive in step order. With step 2, the ids 1, 3 and 7 give the runs (1, 3) and (7,
  // 7), because 7 is not 3 + 2.
  void keep(long long id) {
    if (!open_ || id != last_ + step_) runs_.emplace_back(static_cast<int>(id), static_cast<int>(id));
    runs_.back().second = static_cast<int>(id);
    last_ = id;
    open_ = true;
  }
  void gap() { open_ = false; }
  const std::vector<std::pair<int, int>>& runs() const { return runs_; }

 private:
  // Held in 64 bits so that last_ + step_ cannot overflow near the ends of the int range.
  long long step_;
  long long last_ = 0;
  bool open_ = false;
  std::vector<std::pair<int, int>> runs_;
};

void lpLookupNodes(long long from, long long last, long long step, LpLookupRuns& runs) {
  std::vector<int> ids;
  std::vector<int> flags;
  ids.reserve(kLpLookupNodeBatch);
  long long id = from;
  while (step > 0 ? id <= last : id >= last) {
    // A range of 10000 nodes takes batches of 4096, 4096 and 1808. The run collector outlives the
    // batches, so a run may cross from one to the next.
    ids.clear();
    for (; (step > 0 ? id <= last : id >= last) && ids.size() < static_cast<size_t>(kLpLookupNodeBatch); id += step)
      ids.push_back(static_cast<int>(id));
    flags.assign(ids.size(), 0);
    const bool read = DbFGetNodesExist(static_cast<int>(ids.size()), ids.data(), flags.data()) == 0;
    for (size_t i = 0; i < ids.size(); ++i) {
      // A batch that cannot be read counts as missing throughout.
      if (read && flags[i] != 0)
        runs.keep(ids[i]);
      else
        runs.gap();
    }
  }
}

// Existing frame labels of the range through the set: a run of missing labels
// is passed over in one step.
void lpLookupFrames(long long from, long long last, long long step, const LpLookupFrameSet& frames,
                    LpLookupRuns& runs) {
  const int flags = step < 0 ? LP_ID_SET_DOWNWARDS : 0;
  long long id = from;
  while (step > 0 ? id <= last : id >= last) {
    // Label 0 is not in the set, so its own flag answers for it.
    if (id == 0) {
      if (frames.hasZero)
        runs.keep(0);
      else
        runs.gap();
      id += step;
      continue;
    }
    int member = 0;
    if (id < 0 || LpIdSetNext(frames.set, static_cast<int>(id), flags, &member) != 0) {
      // No member beyond: only label 0 may remain in a falling range.
      runs.gap();
      // Label 0 counts only if the steps land on it: 10 by -5 does, while 10 by -3 goes from 1 to
      // -2.
      if (step < 0 && last <= 0 && frames.hasZero && (0 - from) % step == 0) runs.keep(0);
      return;
    }
    if (member == id) {
      runs.keep(id);
      id += step;
      continue;
    }
    runs.gap();
    // The first label of the range's lattice at or beyond the member.
    const long long distance = member - from;
    // Rounds up to a whole number of steps; distance and step have the same sign, so k is not
    // negative. From 1 by 3 with member 9, the distance 8 gives k = 2, raised to 3, and the walk
    // resumes at 10. From 20 by -4 with member 9 it resumes at 8.
    long long k = distance / step;
    if (k * step != distance) ++k;
    id = from + k * step;
  }
}

// Replaces the node's range by its first run and links a copy of the node
// after it for each further run; an empty result leaves an improper range.
bool lpLookupApply(LpDecoderNode* n, const std::vector<std::pair<int, int>>& runs) {
  if (runs.empty()) {
    // This improper range marks the node for the sweep at the end of LpPicklistDecoderWithLookup.
    n->from = 1, n->to = 0, n->step = 1;
    return true;
  }
  n->from = runs[0].first, n->to = runs[0].second;
  LpDecoderNode* after = n;
  for (size_t i = 1; i < runs.size(); ++i) {
    auto* split = static_cast<LpDecoderNode*>(MEM_ALLOC(MEM_APPL_LP, sizeof(LpDecoderNode)));
    // The chain is still consistently linked at this point, so the caller can free all of it.
    if (!split) return false;
    *split = *n;
    // The copy keeps the class, step, topology and qualifiers of the original; only the range and
    // the links differ.
    split->from = runs[i].first, split->to = runs[i].second;
    split->previous = after;
    split->next = after->next;
    if (split->next) split->next->previous = split;
    after->next = split;
    after = split;
  }
  return true;
}

bool lpLookupFilterNode(LpDecoderNode* n, LpLookupFrameSet& frames) {
  const long long step = n->step;
  const long long from = n->from;
  // Pulls the end back to the last id the steps reach: 1 to 10 by 4 gives 1 + 4 * 2 = 9. The
  // division needs a nonzero step and a proper range, which the caller checks first.
  const long long last = from + step * ((static_cast<long long>(n->to) - from) / step);
  n->to = static_cast<int>(last);
  LpLookupRuns runs(n->step);
  const bool frame = n->classRow == LP_ROW_GEOMETRY && n->subclass == LP_GEO_COORD;
  const long long steps = (last - from) / step + 1;
  // Building the set reads every frame, so it waits for a range of more than ten steps; once
  // built, it serves short ranges too. If it cannot be built, the single lookups below take over.
  if (frame && (steps > 10 || frames.inUse) && frames.prepare()) {
    lpLookupFrames(from, last, step, frames, runs);
  } else if (n->classRow == LP_ROW_FEM && n->subclass == LP_FEM_NODE) {
    lpLookupNodes(from, last, step, runs);
  } else {
    for (long long id = from; step > 0 ? id <= last : id >= last; id += step) {
      if (lpLookupExists(*n, static_cast<int>(id)))
        runs.keep(id);
      else
        runs.gap();
    }
  }
  return lpLookupApply(n, runs.runs());
}

int lpLookupCount(const LpDecoderNode* first) {
  int n = 0;
  for (; first; first = first->next) ++n;
  return n;
}

// Takes ownership of the chain and frees it on every path. An empty chain leaves *count and *index
// as they are, so callers zero them beforehand.
int lpLookupCopy(LpDecoderNode* first, const void* base, int* count, MemWordIndex* index, int noMemory) {
  const int n = lpLookupCount(first);
  if (n == 0) {
    LpPicklistDecoderCleanUp(first);
    return 0;
  }
  auto* records =
      static_cast<LpDecoderFixedRecord*>(MEM_ALLOC(MEM_APPL_LP, sizeof(LpDecoderFixedRecord) * static_cast<size_t>(n)));
  if (!records) {
    LpPicklistDecoderCleanUp(first);
    return noMemory;
  }
  int k = 0;
  for (const LpDecoderNode* node = first; node; node = node->next, ++k) {
    LpDecoderFixedRecord& r = records[k];
    r.classRow = node->classRow;
    r.subclass = node->subclass;
    r.from = node->from;
    r.to = node->to;
    r.step = node->step;
    std::memcpy(r.topology, node->topology, sizeof r.topology);
    r.side = node->side;
    r.nodeCount = node->nodeCount;
    r.x = node->x, r.y = node->y, r.z = node->z;
    r.u = node->u;
  }
  LpPicklistDecoderCleanUp(first);
  *count = n;
  *index = MemWordIndexOf(records, base);
  return 0;
}

}  // namespace

// The caller owns the returned chain. When decoding fails, whatever was built is handed over
// unfiltered with the status.
int LpPicklistDecoderWithLookup(const char* text, LpDecoderNode** first, int* count) {
  *first = nullptr;
  *count = 0;
  LpDecoderNode* chain = nullptr;
  int decoded = 0;
  const int status = LpPicklistDecoder(text, &chain, &decoded);
  if (status != 0 || !chain) {
    *first = chain;
    *count = lpLookupCount(chain);
    return status;
  }
  LpLookupFrameSet frames;
  for (LpDecoderNode* n = chain; n;) {
    // Taken before filtering, so that nodes split off behind n are not filtered a second time.
    LpDecoderNode* next = n->next;
    // The step and range tests must precede the filter, which divides by the step.
    if (lpLookupFiltered(*n) && n->step != 0 && lpLookupProper(n) && !lpLookupFilterNode(n, frames)) {
      LpPicklistDecoderCleanUp(chain);
      return LP_STS_LOOKUP_SPLIT_NO_MEMORY;
    }
    n = next;
  }
  // Nodes whose range is empty or improper go.
  for (LpDecoderNode* n = chain; n;) {
    LpDecoderNode* next = n->next;
    // Applies to all classes, not just the looked-up ones: a falling range written without a
    // negative step, such as 10:1, disappears here.
    if (n->step == 0 || !lpLookupProper(n)) {
      if (n->previous)
        n->previous->next = next;
      else
        chain = next;
      if (next) next->previous = n->previous;
      MEM_FREE(MEM_APPL_LP, n);
    }
    n = next;
  }
  *first = chain;
  *count = lpLookupCount(chain);
  return 0;
}

int LpPicklistDecoderWoLkup(const char* text, const void* base, int* count, MemWordIndex* index) {
  *count = 0;
  *index = 0;
  LpDecoderNode* chain = nullptr;
  int n = 0;
  const int status = LpPicklistDecoder(text, &chain, &n);
  if (status != 0) {
    LpPicklistDecoderCleanUp(chain);
    return status;
  }
  return lpLookupCopy(chain, base, count, index, LP_STS_WOLKUP_NO_MEMORY);
}

// A null keyword or text counts as empty. "Node " and "1:5" take 5 + 3 + 1 = 9 bytes. The joined
// text is needed only during decoding and is freed whatever the status.
int LpPicklistDecoderWoLkupPrefixed(const char* keyword, const char* text, const void* base, int* count,
                                    MemWordIndex* index) {
  *count = 0;
  *index = 0;
  const size_t a = keyword ? std::strlen(keyword) : 0;
  const size_t b = text ? std::strlen(text) : 0;
  auto* joined = static_cast<char*>(MEM_ALLOC(MEM_APPL_LP, a + b + 1));
  if (!joined) return LP_STS_WOLKUP_NO_MEMORY;
  if (a) std::memcpy(joined, keyword, a);
  if (b) std::memcpy(joined + a, text, b);
  joined[a + b] = '\0';
  const int status = LpPicklistDecoderWoLkup(joined, base, count, index);
  MEM_FREE(MEM_APPL_LP, joined);
  return status;
}

// Unlike LpPicklistDecoderWithLookup, a failure here frees the partial chain and leaves count and
// index at 0.
int LpPicklistDecoderWLkup(const char* text, const void* base, int* count, MemWordIndex* index) {
  *count = 0;
  *index = 0;
  LpDecoderNode* chain = nullptr;
  int n = 0;
  const int status = LpPicklistDecoderWithLookup(text, &chain, &n);
  if (status != 0) {
    LpPicklistDecoderCleanUp(chain);
    return status;
  }
  return lpLookupCopy(chain, base, count, index, LP_STS_WLKUP_NO_MEMORY);
}
