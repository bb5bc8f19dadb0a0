// Trimming loops of a CAD face from the kernel's trimmed-surface output, with
// the repair of loop sets cut apart at a seam.
#include "solidtools/pstools/pstrimloops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadtag.h"
#include "sgm/sgmps.h"
#include "utilities/memory/mem.h"

namespace {

// Parameters count as equal only when they differ by strictly less than the tolerance, which is
// absolute and not scaled to the size of the surface's ranges.
bool tlEq(double a, double b) { return std::fabs(a - b) < EDS_PS_TRIM_EPS; }

template <class T>
T* tlAllocArray(std::size_t n) {
  // At least one element is requested even for n = 0, so a null result means that memory failed
  // and not that the array was empty.
  return static_cast<T*>(MEM_ALLOC(MEM_APPL_SGM, static_cast<unsigned>(std::max<std::size_t>(n, 1) * sizeof(T))));
}

std::vector<EdsPsTrimEdge*> tlEdgesOf(const EdsPsTrimLoop* loop) {
  std::vector<EdsPsTrimEdge*> out;
  for (EdsPsTrimEdge* e = loop->first; e; e = e->next) out.push_back(e);
  return out;
}

// Rewrites every next pointer and both counts from the array, so edges taken from two loops can be
// passed together. The last edge ends in null; the closing step from last to first is implied and
// not stored.
void tlLinkEdges(EdsPsTrimLoop* loop, const std::vector<EdsPsTrimEdge*>& edges) {
  loop->first = edges.empty() ? nullptr : edges.front();
  for (std::size_t i = 0; i < edges.size(); ++i) edges[i]->next = i + 1 < edges.size() ? edges[i + 1] : nullptr;
  loop->nEdges = static_cast<int>(edges.size());
  loop->nPieces = 0;
  for (const EdsPsTrimEdge* e : edges) loop->nPieces += e->pieces;
}

void tlFreeLoop(EdsPsTrimLoop* loop) {
  for (EdsPsTrimEdge* e = loop->first; e;) {
    // The successor must be read before the edge is released.
    EdsPsTrimEdge* next = e->next;
    EdsPsTrimEdgeFree(e);
    e = next;
  }
  MEM_FREE(MEM_APPL_SGM, loop);
}

EdsPsTrimLoop* tlNewLoop() {
  void* p = MEM_ALLOC(MEM_APPL_SGM, sizeof(EdsPsTrimLoop));
  // Placement new runs the member initialisers on the raw memory, so counts start at zero and
  // pointers at null.
  return p ? new (p) EdsPsTrimLoop{} : nullptr;
}

// Both ends of a equal the swapped ends of b.
bool tlReversedEnds(const EdsPsTrimEdge* a, const EdsPsTrimEdge* b) {
  return tlEq(EdsPsTrimEdgeUs(a), EdsPsTrimEdgeUe(b)) && tlEq(EdsPsTrimEdgeVs(a), EdsPsTrimEdgeVe(b)) &&
         tlEq(EdsPsTrimEdgeUe(a), EdsPsTrimEdgeUs(b)) && tlEq(EdsPsTrimEdgeVe(a), EdsPsTrimEdgeVs(b));
}

// The list of loops as an array while the repair reorders it.
struct TlLoopList {
  // Holds the pointers without owning them. A loop erased from here is not released, and the
  // record does not see a new order until store() is called.
  std::vector<EdsPsTrimLoop*> loops;

  explicit TlLoopList(const EdsPsTrimmedSurface* r) {
    for (EdsPsTrimLoop* l = r->first; l; l = l->next) loops.push_back(l);
  }
  void store(EdsPsTrimmedSurface* r) const {
    r->first = loops.empty() ? nullptr : loops.front();
    r->last = loops.empty() ? nullptr : loops.back();
    for (std::size_t i = 0; i < loops.size(); ++i) loops[i]->next = i + 1 < loops.size() ? loops[i + 1] : nullptr;
    r->nLoops = static_cast<int>(loops.size());
  }
  // Runs of consecutive loops with equal set numbers: [begin, end) each.
  std::vector<std::pair<std::size_t, std::size_t>> runs() const {
    // Only neighbours are compared, so a number that returns later opens a new run: sets 0, 0, 1,
    // 0 give [0,2), [2,3) and [3,4).
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < loops.size();) {
      std::size_t j = i + 1;
      while (j < loops.size() && loops[j]->set == loops[i]->set) ++j;
      out.emplace_back(i, j);
      i = j;
    }
    return out;
  }
  void renumber() {
    // The runs are taken before any number is written, because writing would change which
    // neighbours look equal. Sets 5, 5, 2 become 0, 0, 1.
    const auto rs = runs();
    for (std::size_t s = 0; s < rs.size(); ++s)
      for (std::size_t i = rs[s].first; i < rs[s].second; ++i) loops[i]->set = static_cast<int>(s);
  }
};

struct TlRanges {
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  // The length of the parameter interval serves as the period, so the result means something only
  // in a direction in which the surface closes.
  double period(int kind) const { return kind == 1 ? umax - umin : vmax - vmin; }
  double low(int kind) const { return kind == 1 ? umin : vmin; }
  double high(int kind) const { return kind == 1 ? umax : vmax; }
};

// Constant coordinate of an iso edge of the kind at its start and end.
double tlConstS(const EdsPsTrimEdge* e, int kind) { return kind == 1 ? EdsPsTrimEdgeUs(e) : EdsPsTrimEdgeVs(e); }
double tlConstE(const EdsPsTrimEdge* e, int kind) { return kind == 1 ? EdsPsTrimEdgeUe(e) : EdsPsTrimEdgeVe(e); }
// Running coordinate at start and end.
double tlRunS(const EdsPsTrimEdge* e, int kind) { return kind == 1 ? EdsPsTrimEdgeVs(e) : EdsPsTrimEdgeUs(e); }
double tlRunE(const EdsPsTrimEdge* e, int kind) { return kind == 1 ? EdsPsTrimEdgeVe(e) : EdsPsTrimEdgeUe(e); }

// e (a loop of an earlier set) and f form a seam pair: iso of the same kind,
// over the same interval in opposite directions, one period apart.
bool tlSeamPair(const EdsPsTrimEdge* e, const EdsPsTrimEdge* f, const TlRanges& r) {
  if (e->isoKind == 0 || f->isoKind != e->isoKind) return false;
  const int k = e->isoKind;
  const double p = r.period(k);
  if (!tlEq(tlRunS(f, k), tlRunE(e, k)) || !tlEq(tlRunE(f, k), tlRunS(e, k))) return false;
  // Either edge may be the one on the low side. With u from 0 to 1, e at u = 0 and f at u = 1
  // match through the second alternative, and the swapped case through the first.
  return (tlEq(tlConstS(f, k) + p, tlConstE(e, k)) && tlEq(tlConstE(f, k) + p, tlConstS(e, k))) ||
         (tlEq(tlConstE(e, k) + p, tlConstS(f, k)) && tlEq(tlConstS(e, k) + p, tlConstE(f, k)));
}

// The kind of the first seam pair between the loops, 0 when none.
int tlSeamPairKind(const EdsPsTrimLoop* a, const EdsPsTrimLoop* b, const TlRanges& r, int onlyKind = 0) {
  for (const EdsPsTrimEdge* e = a->first; e; e = e->next)
    for (const EdsPsTrimEdge* f = b->first; f; f = f->next)
      if ((onlyKind == 0 || e->isoKind == onlyKind) && tlSeamPair(e, f, r)) return e->isoKind;
  return 0;
}

bool tlHasIsoAtLow(const EdsPsTrimLoop* loop, int kind, const TlRanges& r) {
  for (const EdsPsTrimEdge* e = loop->first; e; e = e->next)
    if (e->isoKind == kind && tlEq(tlConstS(e, kind), r.low(kind))) return true;
  return false;
}

// The kind of the first reversed iso twin pair between the loops, 0 when none.
int tlSharedReversedKind(const EdsPsTrimLoop* a, const EdsPsTrimLoop* b, int onlyKind = 0) {
  // Once one side has been shifted by a period, the two halves of a seam pair lie on each other
  // and are found here as twins. Before the shift they are a period apart and only tlSeamPair sees
  // them.
  for (const EdsPsTrimEdge* e = a->first; e; e = e->next) {
    if (e->isoKind == 0 || (onlyKind != 0 && e->isoKind != onlyKind)) continue;
    for (const EdsPsTrimEdge* f = b->first; f; f = f->next)
      if (f->isoKind == e->isoKind && tlReversedEnds(e, f)) return e->isoKind;
  }
  return 0;
}

// Works in a fixed order: classify the edges, shift the sets on the low side by a period so that
// seam edges coincide, put a suitable set in front, order the rest by shared edges, then merge
// them one by one into the front loop. The steps change list_ and the loops themselves; the
// record's links are rewritten only at the end of run().
class TlSeamRepair {
 public:
  TlSeamRepair(EdsPsTrimmedSurface* rec, const TlRanges& r, int periodic)
      : rec_(rec), list_(rec), r_(r), per_(periodic) {}

  // The record always holds the live loops, also after a failure.
  int run() {
    const int st = steps();
    // Must come before the status test. Merging releases loops and edges, so after a failure
    // halfway the record's old links could lead to freed memory when the caller releases it.
    list_.store(rec_);
    if (st) return st;
    // Only the front loop is straightened, since it is the one that takes in the others and so has
    // new joints between edges.
    EdsPsTrimLoopStraighten(rec_->first, join_);
    EdsPsTrimRecountPieces(rec_);
    return 0;
  }

 private:
  int steps() {
    // Only the first loop of each set gets iso kinds; the other loops keep kind 0 and so never
    // match as seam pairs or twins. This has to precede the shift, after which coordinates no
    // longer compare with the surface's ranges.
    for (const auto& run : list_.runs())
      EdsPsTrimLoopClassify(list_.loops[run.first], r_.umin, r_.umax, r_.vmin, r_.vmax);
    if (int st = shift()) return st;
    if (int st = startSet()) return st;
    chain();
    return merge();
  }
  void shiftRun(std::size_t s, int kind) {
    const auto rs = list_.runs();
    // The whole set moves, including loops that take no part in the merge, so that they keep their
    // place relative to the first one.
    for (std::size_t i = rs[s].first; i < rs[s].second; ++i) EdsPsTrimLoopShift(list_.loops[i], kind, r_.period(kind));
  }
  // Every set whose first loop has a kind-k edge at the low bound.
  void shiftAtLow(int kind) {
    const auto rs = list_.runs();
    for (std::size_t s = 0; s < rs.size(); ++s)
      if (tlHasIsoAtLow(list_.loops[rs[s].first], kind, r_)) shiftRun(s, kind);
  }
  // Both directions periodic: the sets at the low bound, and with each the
  // sets not at the bound that share a seam pair of the other kind with it.
  void shiftBoth(int kind) {
    const auto rs = list_.runs();
    // The choice is completed before anything moves, because the tests compare unshifted
    // coordinates. atLow is kept apart from pick so that a set picked through a partner does not
    // pull in further sets.
    std::vector<bool> pick(rs.size(), false), atLow(rs.size(), false);
    for (std::size_t s = 0; s < rs.size(); ++s) atLow[s] = pick[s] = tlHasIsoAtLow(list_.loops[rs[s].first], kind, r_);
    // Swaps the kinds: 3 - 1 = 2 and 3 - 2 = 1.
    const int other = 3 - kind;
    for (std::size_t s = 0; s < rs.size(); ++s) {
      if (!atLow[s]) continue;
      const EdsPsTrimLoop* a = list_.loops[rs[s].first];
      for (std::size_t t = 0; t < rs.size(); ++t) {
        if (t == s || atLow[t]) continue;
        const EdsPsTrimLoop* b = list_.loops[rs[t].first];
        if (tlSeamPairKind(a, b, r_, other) || tlSeamPairKind(b, a, r_, other)) pick[t] = true;
      }
    }
    for (std::size_t s = 0; s < rs.size(); ++s)
      if (pick[s]) shiftRun(s, kind);
  }
  int seamDirection() const {
    const auto rs = list_.runs();
    for (const auto& run : rs) {
      const EdsPsTrimLoop* l = list_.loops[run.first];
      // A loop that reaches both u bounds already spans the whole u period, so the cut is taken to
      // lie in the other direction, and likewise for v. The first set that spans a direction
      // decides.
      if (EdsPsTrimLoopTouchesBoth(l, 1, r_.umin, r_.umax)) return 2;
      if (EdsPsTrimLoopTouchesBoth(l, 2, r_.vmin, r_.vmax)) return 1;
    }
    bool one = false, two = false;
    for (std::size_t i = 0; i < rs.size(); ++i)
      for (std::size_t j = i + 1; j < rs.size(); ++j) {
        // Reports only the first seam pair of the two loops, so each pair of sets adds at most one
        // kind. Kinds 1 and 2 found on different pairs give 3.
        const int k = tlSeamPairKind(list_.loops[rs[i].first], list_.loops[rs[j].first], r_);
        one = one || k == 1;
        two = two || k == 2;
      }
    return one && two ? 3 : one ? 1 : two ? 2 : 0;
  }
  int shift() {
    const bool pu = (per_ & 1) != 0, pv = (per_ & 2) != 0;
    if (pu && !pv) {
      shiftAtLow(1);
      join_ = 1;
    } else if (!pu) {
      shiftAtLow(2);
      join_ = 2;
    } else {
      // With both directions periodic, the loops have to show where the cut is. If no loop spans a
      // direction and no seam pair exists, there is nothing to join across and the repair fails.
      const int dir = seamDirection();
      if (dir == 0) return EDS_PS_TRIM_SEAM_FAILED;
      if (dir == 1 || dir == 3) shiftBoth(1);
      if (dir == 2 || dir == 3) shiftBoth(2);
      join_ = dir;
    }
    return 0;
  }
  static bool hasRisingIso(const EdsPsTrimLoop* l) {
    for (const EdsPsTrimEdge* e = l->first; e; e = e->next)
      if (e->isoKind != 0 && EdsPsTrimEdgeDirection(e)) return true;
    return false;
  }
  int startSet() {
    // The front loop is the one the others are merged into, and an unshifted one keeps the result
    // in the surface's own range. front() needs a list that is not empty.
    if (!list_.loops.front()->shifted) return 0;
    const auto rs = list_.runs();
    // An index into loops, not a set number; the list size stands for "none yet" and also ends
    // both searches.
    std::size_t chosen = list_.loops.size();
    for (std::size_t s = 1; s < rs.size() && chosen == list_.loops.size(); ++s)
      if (!list_.loops[rs[s].first]->shifted) chosen = rs[s].first;
    // Reached only when every set was shifted. Then the first set whose first loop has an iso edge
    // running in the direction that EdsPsTrimEdgeDirection reports as 1 is taken.
    for (std::size_t s = 0; s < rs.size() && chosen == list_.loops.size(); ++s)
      if (hasRisingIso(list_.loops[rs[s].first])) chosen = rs[s].first;
    if (chosen == list_.loops.size()) return EDS_PS_TRIM_SEAM_FAILED;
    // Rotating keeps the cyclic order of the sets, and as the new start is the beginning of a run,
    // no run is cut there.
    std::rotate(list_.loops.begin(), list_.loops.begin() + static_cast<std::ptrdiff_t>(chosen), list_.loops.end());
    list_.renumber();
    return 0;
  }
  // Orders the sets so that each is followed, where possible, by one sharing a twin edge with it.
  // If several match, the last one found ends up nearest: with C and D both touching A, the order
  // A B C D becomes A C B D and then A D C B.
  void chain() {
    // Gives every run its own number first, so that runs which had equal numbers do not fuse when
    // they become neighbours.
    list_.renumber();
    for (std::size_t i = 0;; ++i) {
      auto rs = list_.runs();
      if (i + 1 >= rs.size()) break;
      for (std::size_t s = i + 2; s < rs.size(); ++s) {
        if (!tlSharedReversedKind(list_.loops[rs[i].first], list_.loops[rs[s].first])) continue;
        // Move the run of set s to just before set i + 1.
        std::vector<EdsPsTrimLoop*> moved(list_.loops.begin() + static_cast<std::ptrdiff_t>(rs[s].first),
                                          list_.loops.begin() + static_cast<std::ptrdiff_t>(rs[s].second));
        list_.loops.erase(list_.loops.begin() + static_cast<std::ptrdiff_t>(rs[s].first),
                          list_.loops.begin() + static_cast<std::ptrdiff_t>(rs[s].second));
        // The index of set i + 1 is still valid after the erase, because s is at least i + 2 and
        // the removed run lay behind it.
        list_.loops.insert(list_.loops.begin() + static_cast<std::ptrdiff_t>(rs[i + 1].first), moved.begin(),
                           moved.end());
        list_.renumber();
        // The runs may differ in length, so the positions have to be read again before the next s.
        rs = list_.runs();
      }
    }
  }
  int merge() {
    // The number of sets is fixed up front and each set is looked up by number, because merging
    // removes loops and inserts others, which moves the positions.
    const int nSets = static_cast<int>(list_.runs().size());
    for (int s = 1; s < nSets; ++s) {
      std::size_t at = list_.loops.size();
      // Finds the first loop of the set only; further loops of the set stay in the list as
      // separate loops. The front loop has number 0, as do the loops split off from it, so they
      // are not picked up.
      for (std::size_t i = 1; i < list_.loops.size(); ++i)
        if (list_.loops[i]->set == s) {
          at = i;
          break;
        }
      if (at == list_.loops.size()) continue;
      if (int st = mergeInto(at)) return st;
    }
    return 0;
  }
  // Merges loop `at` into the head across the reversed twin edges of the join kind.
  int mergeInto(std::size_t at) {
    EdsPsTrimLoop* head = list_.loops.front();
    EdsPsTrimLoop* loop = list_.loops[at];
    int kind = join_;
    if (kind == 3) {
      // With cuts in both directions the kind is decided per loop from its first twin pair with
      // the front loop, and having none is an error.
      kind = tlSharedReversedKind(head, loop);
      if (kind == 0) return EDS_PS_TRIM_SEAM_FAILED;
    }
    std::vector<EdsPsTrimEdge*> h = tlEdgesOf(head), l = tlEdgesOf(loop);
    std::vector<std::pair<EdsPsTrimEdge*, EdsPsTrimEdge*>> pairs;
    for (EdsPsTrimEdge* e : h) {
      if (e->isoKind != kind) continue;
      for (EdsPsTrimEdge* f : l)
        if (f->isoKind == kind && tlReversedEnds(e, f)) {
          pairs.emplace_back(e, f);
          break;
        }
    }
    // For a single join kind, a loop that shares no edge with the front loop is no error and stays
    // a loop of its own.
    if (pairs.empty()) return 0;
    if (pairs.size() > 1) {
      std::size_t best = 0;
      for (std::size_t i = 1; i < pairs.size(); ++i) {
        const EdsPsTrimEdge *a = pairs[i].first, *b = pairs[best].first;
        // The leading pair is the one starting at the lowest v for kind 1, or at the highest u for
        // kind 2. The pairs are then rotated and not sorted, so they keep their cyclic order along
        // the head.
        const bool better =
            kind == 1 ? EdsPsTrimEdgeVs(a) < EdsPsTrimEdgeVs(b) : EdsPsTrimEdgeUs(a) > EdsPsTrimEdgeUs(b);
        if (better) best = i;
      }
      std::rotate(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(best), pairs.end());
    }
    // With a single edge there would be no edge in front of e0 to start the new head from.
    if (h.size() < 2 || l.size() < 2) return EDS_PS_TRIM_SEAM_FAILED;
    // Head rotated so that e0 is its second edge, the loop so that f0 is its last.
    const auto pe0 = std::find(h.begin(), h.end(), pairs[0].first) - h.begin();
    // For example, with four edges and e0 at index 0, the rotation starts at (0 + 4 - 1) % 4 = 3,
    // which brings e0 to index 1.
    std::rotate(h.begin(),
                h.begin() + (pe0 + static_cast<std::ptrdiff_t>(h.size()) - 1) % static_cast<std::ptrdiff_t>(h.size()),
                h.end());
    const auto pf0 = std::find(l.begin(), l.end(), pairs[0].second) - l.begin();
    // For example, with four edges and f0 at index 1, the rotation starts at 2 and f0 comes last,
    // at index 3.
    std::rotate(l.begin(), l.begin() + (pf0 + 1) % static_cast<std::ptrdiff_t>(l.size()), l.end());
    const std::size_t n = pairs.size();
    std::vector<std::size_t> pe(n), pf(n);
    for (std::size_t i = 0; i < n; ++i) {
      pe[i] = static_cast<std::size_t>(std::find(h.begin(), h.end(), pairs[i].first) - h.begin());
      pf[i] = static_cast<std::size_t>(std::find(l.begin(), l.end(), pairs[i].second) - l.begin());
      if (pe[i] >= h.size() || pf[i] >= l.size()) return EDS_PS_TRIM_SEAM_FAILED;
      // The loops run along the shared edges in opposite directions, so positions must rise in the
      // head while they fall in the loop. Any other order would make the slices below overlap or
      // run backwards.
      if (i > 0 && (pe[i] <= pe[i - 1] || pf[i] >= pf[i - 1])) return EDS_PS_TRIM_SEAM_FAILED;
    }
    // The new loops before anything is relinked, so that a memory failure
    // leaves the lists whole.
    std::vector<EdsPsTrimLoop*> extra;
    // n shared pairs leave the outer loop and up to n - 1 enclosed ones.
    for (std::size_t i = 1; i < n; ++i) {
      EdsPsTrimLoop* nl = tlNewLoop();
      if (!nl) {
        for (EdsPsTrimLoop* x : extra) MEM_FREE(MEM_APPL_SGM, x);
        return EDS_PS_TRIM_NO_MEMORY;
      }
      // The head's number keeps the split-off loops in the same run as the head.
      nl->set = head->set;
      extra.push_back(nl);
    }
    // With one pair, head h0 e0 h2 h3 and loop l0 l1 f0 give h0 l0 l1 h2 h3: the shared edge is
    // replaced by the rest of the loop, entered right after f0.
    std::vector<EdsPsTrimEdge*> newHead{h[0]};
    newHead.insert(newHead.end(), l.begin(), l.begin() + static_cast<std::ptrdiff_t>(pf[n - 1]));
    newHead.insert(newHead.end(), h.begin() + static_cast<std::ptrdiff_t>(pe[n - 1] + 1), h.end());
    std::vector<EdsPsTrimLoop*> kept;
    for (std::size_t i = 1; i < n; ++i) {
      // Closes the gap between two shared edges. Head h0 e0 h2 e1 h4 and loop l0 f1 l2 f0 have pe
      // = 1, 3 and pf = 3, 1, which gives the new head h0 l0 h4 and the separate loop h2 l2.
      std::vector<EdsPsTrimEdge*> edges(h.begin() + static_cast<std::ptrdiff_t>(pe[i - 1] + 1),
                                        h.begin() + static_cast<std::ptrdiff_t>(pe[i]));
      edges.insert(edges.end(), l.begin() + static_cast<std::ptrdiff_t>(pf[i] + 1),
                   l.begin() + static_cast<std::ptrdiff_t>(pf[i - 1]));
      // Happens when two shared edges follow each other directly in both loops, so nothing lies
      // between them.
      if (edges.empty()) {
        MEM_FREE(MEM_APPL_SGM, extra[i - 1]);
        continue;
      }
      tlLinkEdges(extra[i - 1], edges);
      kept.push_back(extra[i - 1]);
    }
    tlLinkEdges(head, newHead);
    // The twins are in none of the new lists, so this is the last place that can reach them.
    for (const auto& p : pairs) {
      EdsPsTrimEdgeFree(p.first);
      EdsPsTrimEdgeFree(p.second);
    }
    // The remaining edges now belong to the head or the split-off loops; without this, releasing
    // the loop would release them too.
    loop->first = nullptr;
    tlFreeLoop(loop);
    // The erase comes first, since inserting at position 1 would move the loop away from index at.
    list_.loops.erase(list_.loops.begin() + static_cast<std::ptrdiff_t>(at));
    list_.loops.insert(list_.loops.begin() + 1, kept.begin(), kept.end());
    return 0;
  }

  EdsPsTrimmedSurface* rec_;
  TlLoopList list_;
  TlRanges r_;
  // Bit mask of the periodic directions: 1 for u, 2 for v.
  int per_;
  // The direction of the join, 1, 2 or 3 for both; set by shift() and read by the merge and the
  // straightening.
  int join_ = 0;
};

void tlFreeAll(EdsPsTrimmedSurface* r) {
  for (EdsPsTrimLoop* l = r->first; l;) {
    EdsPsTrimLoop* next = l->next;
    tlFreeLoop(l);
    l = next;
  }
  // Leaves an empty record, so a second release finds nothing to free. The face pointer stays as
  // it was.
  r->first = r->last = nullptr;
  r->nLoops = r->nPieces = 0;
}

// One edge from an SP-curve: its parameter-space B-curve in standard form.
int tlBuildEdge(int spcurve, EdsPsTrimEdge** out) {
  *out = nullptr;
  int surf = 0, bcurve = 0;
  if (int rc = PK_SPCURVE_ask(spcurve, &surf, &bcurve)) return SgmPsClearLastError(rc);
  SkBcurveForm form;
  if (int rc = PK_BCURVE_ask(bcurve, &form)) return SgmPsClearLastError(rc);
  EdsPsTrimEdge* e = EdsPsTrimEdgeNew();
  int nKnots = 0;
  // The kernel lists distinct knots with multiplicities, so the expanded length is their sum: 2,
  // 1, 2 gives 5.
  for (int i = 0; i < form.nKnots; ++i) nKnots += form.multiplicities[i];
  const std::size_t nv = static_cast<std::size_t>(form.nVertices) * static_cast<std::size_t>(form.vertexDim);
  if (e) {
    e->vertices = tlAllocArray<double>(nv);
    e->knots = tlAllocArray<double>(static_cast<std::size_t>(nKnots));
  }
  // One test covers all three allocations, as EdsPsTrimEdgeFree accepts a null or half-filled
  // edge. The kernel's arrays go back through PK_MEMORY_free, the edge's own through MEM_FREE.
  if (!e || !e->vertices || !e->knots) {
    EdsPsTrimEdgeFree(e);
    PK_MEMORY_free(form.vertices);
    PK_MEMORY_free(form.knots);
    PK_MEMORY_free(form.multiplicities);
    return EDS_PS_TRIM_NO_MEMORY;
  }
  e->order = form.degree + 1;
  e->dimension = form.vertexDim;
  e->nVertices = form.nVertices;
  e->nKnots = nKnots;
  e->periodic = form.periodic;
  std::memcpy(e->vertices, form.vertices, nv * sizeof(double));
  // Knots 0, 0.5, 1 with multiplicities 2, 1, 2 become 0, 0, 0.5, 1, 1.
  for (int i = 0, at = 0; i < form.nKnots; ++i)
    for (int m = 0; m < form.multiplicities[i]; ++m) e->knots[at++] = form.knots[i];
  PK_MEMORY_free(form.vertices);
  PK_MEMORY_free(form.knots);
  PK_MEMORY_free(form.multiplicities);
  // The outer knots are set to the bounds of the curve's interval. With order 3 and nine knots, lo
  // is knot 2 and hi is knot 6; knots 0 and 1 become lo, knots 7 and 8 become hi. The length test
  // keeps lo in front of hi.
  if (e->periodic && nKnots >= 2 * e->order) {
    const double lo = e->knots[e->order - 1], hi = e->knots[nKnots - e->order];
    for (int i = 0; i < e->order - 1; ++i) {
      e->knots[i] = lo;
      e->knots[nKnots - 1 - i] = hi;
    }
  }
  *out = e;
  return 0;
}

class EdsPsTrimmedSurfaceTool {
 public:
  int build(EdsPsTrimmedSurface* r) const;
  int release(EdsPsTrimmedSurface* r) const;
};

// Appends to whatever the record holds, so it expects one without loops; a record that is built
// again has to be released first.
int EdsPsTrimmedSurfaceTool::build(EdsPsTrimmedSurface* r) const {
  if (!r || !r->face || !SgmBlobIsCadLinked(r->face)) return EDS_PS_TRIM_BAD_INPUT;
  int face = 0;
  if (SgmBlobGetCadTag(r->face, &face) != 0) return EDS_PS_TRIM_BAD_INPUT;
  SkTrimOptions options;  // version 1, own surface, B-curves, 1e-5 and 2.5e-5
  int surf = 0, sense = 0;
  SkTrimData trim;
  int *geoms = nullptr, *fins = nullptr, *edges = nullptr;
  if (int rc = PK_FACE_output_surf_trimmed(face, &options, &surf, &sense, &trim, &geoms, &fins, &edges))
    return SgmPsClearLastError(rc);
  int status = 0;
  int loopNo = 0;
  EdsPsTrimLoop* loop = nullptr;
  EdsPsTrimEdge* lastEdge = nullptr;
  for (int i = 0; i < trim.nSpcurves && status == 0; ++i) {
    // A new loop starts whenever the loop number changes, so the kernel's curves are taken to come
    // grouped by loop. The null test covers the first curve, whose number may equal the initial 0.
    if (!loop || trim.loops[i] != loopNo) {
      loop = tlNewLoop();
      if (!loop) {
        status = EDS_PS_TRIM_NO_MEMORY;
        break;
      }
      loop->set = trim.sets[i];
      loopNo = trim.loops[i];
      lastEdge = nullptr;
      // The loop is linked before its edges are built, so that a failure in an edge still lets
      // tlFreeAll reach it.
      if (r->last)
        r->last->next = loop;
      else
        r->first = loop;
      r->last = loop;
      ++r->nLoops;
    }
    EdsPsTrimEdge* e = nullptr;
    status = tlBuildEdge(trim.spcurves[i], &e);
    if (status) break;
    if (lastEdge)
      lastEdge->next = e;
    else
      loop->first = e;
    lastEdge = e;
    ++loop->nEdges;
    loop->nPieces += e->pieces;
    r->nPieces += e->pieces;
  }
  // Runs on failure as well, since the loop above leaves by status and not by return. The edges
  // hold their own copies by now.
  for (void* a : {static_cast<void*>(geoms), static_cast<void*>(fins), static_cast<void*>(edges),
                  static_cast<void*>(trim.spcurves), static_cast<void*>(trim.intervals), static_cast<void*>(trim.loops),
                  static_cast<void*>(trim.sets)})
    PK_MEMORY_free(a);
  if (status == 0) {
    TlLoopList list(r);
    // A single set needs no repair, and its edges then keep iso kind 0, because only the repair
    // classifies them.
    const std::size_t nSets = list.runs().size();
    if (nSets == 0)
      status = EDS_PS_TRIM_NO_LOOP;
    else if (nSets > 1)
      status = EdsPsTrimSeamRepair(r, surf);
  }
  // A failed repair has already emptied the record, in which case this does nothing more.
  if (status) tlFreeAll(r);
  return status;
}

int EdsPsTrimmedSurfaceTool::release(EdsPsTrimmedSurface* r) const {
  if (!r) return EDS_PS_TRIM_BAD_INPUT;
  tlFreeAll(r);
  return 0;
}

}  // namespace

int EdsPsTrimmedSurfaceBuild(EdsPsTrimmedSurface* record) { return EdsPsTrimmedSurfaceTool{}.build(record); }

int EdsPsTrimmedSurfaceFree(EdsPsTrimmedSurface* record) { return EdsPsTrimmedSurfaceTool{}.release(record); }

double EdsPsTrimTolerance() { return 2.5e-05; }

EdsPsTrimEdge* EdsPsTrimEdgeNew() {
  void* p = MEM_ALLOC(MEM_APPL_SGM, sizeof(EdsPsTrimEdge));
  return p ? new (p) EdsPsTrimEdge{} : nullptr;
}

void EdsPsTrimEdgeFree(EdsPsTrimEdge* edge) {
  if (!edge) return;
  if (edge->vertices) MEM_FREE(MEM_APPL_SGM, edge->vertices);
  if (edge->knots) MEM_FREE(MEM_APPL_SGM, edge->knots);
  MEM_FREE(MEM_APPL_SGM, edge);
}

double EdsPsTrimEdgeUs(const EdsPsTrimEdge* e) { return e->vertices[0]; }
double EdsPsTrimEdgeVs(const EdsPsTrimEdge* e) { return e->vertices[1]; }
// The index steps over one whole control point: for a rational edge of dimension 3, the end is
// read from entries 3 and 4.
double EdsPsTrimEdgeUe(const EdsPsTrimEdge* e) { return e->vertices[e->nVertices > 1 ? e->dimension : 0]; }
double EdsPsTrimEdgeVe(const EdsPsTrimEdge* e) { return e->vertices[e->nVertices > 1 ? e->dimension + 1 : 1]; }

int EdsPsTrimEdgeIsIso(const EdsPsTrimEdge* e, int* kind) {
  if (kind) *kind = e->isoKind;
  return e->isoKind == 1 || e->isoKind == 2 ? 1 : 0;
}

int EdsPsTrimEdgeOnIso(const EdsPsTrimEdge* e, int kind, double value) {
  // The test on kind keeps a call with kind 0 from matching edges that are not iso.
  return e->isoKind == kind && (kind == 1 || kind == 2) && tlEq(tlConstS(e, kind), value) ? 1 : 0;
}

// Edges that are not iso also give 0, so 0 alone does not mean that the edge runs the other way.
int EdsPsTrimEdgeDirection(const EdsPsTrimEdge* e) {
  if (e->isoKind == 1) return EdsPsTrimEdgeVs(e) < EdsPsTrimEdgeVe(e) ? 1 : 0;
  if (e->isoKind == 2) return EdsPsTrimEdgeUs(e) > EdsPsTrimEdgeUe(e) ? 1 : 0;
  return 0;
}

void EdsPsTrimLoopClassify(EdsPsTrimLoop* loop, double umin, double umax, double vmin, double vmax) {
  for (EdsPsTrimEdge* e = loop->first; e; e = e->next) {
    e->isoKind = 0;
    // Only straight edges qualify, since their control points alone show that they stay on the
    // line; a higher-order curve could leave it between equal ends.
    if (e->order != 2 || e->nVertices < 2) continue;
    const double us = EdsPsTrimEdgeUs(e), vs = EdsPsTrimEdgeVs(e);
    // Being constant is not enough: with u from 0 to 1, an edge at u = 0.5 keeps kind 0. Kind 1 is
    // tested first and wins when an edge meets both conditions.
    if (tlEq(us, EdsPsTrimEdgeUe(e)) && (tlEq(us, umin) || tlEq(us, umax)))
      e->isoKind = 1;
    else if (tlEq(vs, EdsPsTrimEdgeVe(e)) && (tlEq(vs, vmin) || tlEq(vs, vmax)))
      e->isoKind = 2;
  }
}

void EdsPsTrimLoopShift(EdsPsTrimLoop* loop, int kind, double value) {
  loop->shifted = 1;
  const int c = kind == 1 ? 0 : 1;
  for (EdsPsTrimEdge* e = loop->first; e; e = e->next)
    for (int i = 0; i < e->nVertices; ++i) {
      double* v = e->vertices + static_cast<std::ptrdiff_t>(i) * e->dimension;
      // Rational points store u w, so the shift is scaled by the weight: u = 0.5 with w = 2 is
      // stored as 1, and a shift of 1 makes it 3, which is u = 1.5.
      v[c] += e->dimension == 3 ? value * v[2] : value;
    }
}

int EdsPsTrimLoopHasReversedTwin(const EdsPsTrimLoop* loop, const EdsPsTrimEdge* e, EdsPsTrimEdge** twin) {
  for (EdsPsTrimEdge* f = loop->first; f; f = f->next)
    if (e->isoKind != 0 && f->isoKind == e->isoKind && tlReversedEnds(e, f)) {
      if (twin) *twin = f;
      return 1;
    }
  return 0;
}

// The list is not treated as closed: the last edge has a null successor. When the edge is not
// found, prev and next are left untouched.
int EdsPsTrimLoopNeighbours(const EdsPsTrimLoop* loop, const EdsPsTrimEdge* e, EdsPsTrimEdge** prev,
                            EdsPsTrimEdge** next) {
  EdsPsTrimEdge* before = nullptr;
  for (EdsPsTrimEdge* f = loop->first; f; before = f, f = f->next)
    if (f == e) {
      if (prev) *prev = before;
      if (next) *next = f->next;
      return 0;
    }
  return 1;
}

int EdsPsTrimLoopTouchesBoth(const EdsPsTrimLoop* loop, int kind, double a, double b) {
  bool atA = false, atB = false;
  for (const EdsPsTrimEdge* e = loop->first; e; e = e->next) {
    atA = atA || EdsPsTrimEdgeOnIso(e, kind, a);
    atB = atB || EdsPsTrimEdgeOnIso(e, kind, b);
  }
  return atA && atB ? 1 : 0;
}

EdsPsTrimLoop* EdsPsTrimFirstLoopOfSet(const EdsPsTrimmedSurface* record, int set) {
  for (EdsPsTrimLoop* l = record->first; l; l = l->next)
    if (l->set == set) return l;
  return nullptr;
}

// The outputs are written only on success. The mask adds 1 for u and 2 for v, so a surface
// periodic in both gives 3.
int EdsPsTrimSurfaceParams(int surf, double* umin, double* umax, double* vmin, double* vmax, int* periodic) {
  double ranges[4];
  int per[2];
  if (int rc = PK_SURF_ask_params(surf, ranges, per)) return SgmPsClearLastError(rc);
  *umin = ranges[0], *umax = ranges[1], *vmin = ranges[2], *vmax = ranges[3];
  *periodic = (per[0] != SK_PERIODICITY_NONE ? 1 : 0) | (per[1] != SK_PERIODICITY_NONE ? 2 : 0);
  return 0;
}

void EdsPsTrimLoopStraighten(EdsPsTrimLoop* loop, int joinKind) {
  if (!loop) return;
  // The iso kind an edge has, or takes on at the join.
  auto kindOf = [joinKind](const EdsPsTrimEdge* e) {
    if (e->nVertices < 2) return 0;
    if (e->isoKind != 0) return e->isoKind;
    if (e->order != 2 || joinKind == 3) return 0;
    // A cut at the u seam splits lines of constant v, which need not lie on a bound and so have
    // kind 0. For this join they count as kind 2 so that their halves can be rejoined; join kind 2
    // mirrors this for constant u.
    if (joinKind == 1 && tlEq(EdsPsTrimEdgeVs(e), EdsPsTrimEdgeVe(e))) return 2;
    if (joinKind == 2 && tlEq(EdsPsTrimEdgeUs(e), EdsPsTrimEdgeUe(e))) return 1;
    return 0;
  };
  for (EdsPsTrimEdge* e = loop->first; e; e = e->next) {
    const int k = kindOf(e);
    if (k == 0) continue;
    // e stays in place while it absorbs successors, so a whole chain collapses: (0.8, 0) to (1, 0)
    // and (1, 0) to (1.2, 0) become (0.8, 0) to (1.2, 0). The last edge is not compared with the
    // first.
    while (EdsPsTrimEdge* f = e->next) {
      if (kindOf(f) != k || !tlEq(EdsPsTrimEdgeUs(f), EdsPsTrimEdgeUe(e)) ||
          !tlEq(EdsPsTrimEdgeVs(f), EdsPsTrimEdgeVe(e)))
        break;
      e->vertices[e->dimension] = EdsPsTrimEdgeUe(f);
      e->vertices[e->dimension + 1] = EdsPsTrimEdgeVe(f);
      e->next = f->next;
      EdsPsTrimEdgeFree(f);
      --loop->nEdges;
      // One piece per absorbed edge, matching the count of 1 an edge is created with. The record's
      // total is not touched here, hence the recount after this call in the repair.
      --loop->nPieces;
    }
  }
}

int EdsPsTrimLoopIsOneSegment(const EdsPsTrimLoop* loop) {
  return loop && loop->first && !loop->first->next && loop->first->order == 2 ? 1 : 0;
}

void EdsPsTrimRecountPieces(EdsPsTrimmedSurface* record) {
  record->nPieces = 0;
  for (const EdsPsTrimLoop* l = record->first; l; l = l->next) record->nPieces += l->nPieces;
}

int EdsPsTrimSeamRepair(EdsPsTrimmedSurface* record, int surf) {
  TlLoopList list(record);
  const auto rs = list.runs();
  // Two sets, one of them a single straight edge: that loop goes.
  if (rs.size() == 2)
    for (const auto& run : rs) {
      EdsPsTrimLoop* l = list.loops[run.first];
      if (EdsPsTrimLoopIsOneSegment(l)) {
        list.loops.erase(list.loops.begin() + static_cast<std::ptrdiff_t>(run.first));
        // The record is relinked without the loop before the loop is released, and its piece count
        // is read before that too.
        list.store(record);
        record->nPieces -= l->nPieces;
        tlFreeLoop(l);
        return 0;
      }
    }
  TlRanges r;
  int periodic = 0;
  int status = EdsPsTrimSurfaceParams(surf, &r.umin, &r.umax, &r.vmin, &r.vmax, &periodic);
  if (status == 0) status = TlSeamRepair(record, r, periodic).run();
  // run() has stored the live loops even when it failed, so this releases each of them once.
  if (status) tlFreeAll(record);
  return status;
}
