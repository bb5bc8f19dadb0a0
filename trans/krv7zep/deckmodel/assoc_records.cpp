#include "trans/krv7zep/deckmodel/assoc_records.h"

#include <algorithm>

#include "platform/rw/rwerr.h"

GECCENAssoc::GECCENAssoc(int eccentricityNumber) : DbObject(eccentricityNumber) {}
GECCENAssoc::~GECCENAssoc() = default;

TRANSNOAssoc::TRANSNOAssoc(int localAxesNumber) : DbObject(localAxesNumber) {}
TRANSNOAssoc::~TRANSNOAssoc() = default;

CMatGeono::CMatGeono(int materialNumber, int geometryNumber, int elementNumber)
    : DbObject(materialNumber), geometryNumber_(geometryNumber), elementNumber_(elementNumber) {}
CMatGeono::~CMatGeono() = default;

void CMatGeonoStore::index() {
  byGeometry_.clear();
  byGeometry_.reserve(static_cast<std::size_t>(entries()));
  DbObjectStoreIterator<CMatGeono> it(*this);
  // Id order: the first association seen of a geometry number has its smallest material number.
  while (CMatGeono* a = it()) byGeometry_.emplace(a->geometryNumber(), a->materialNumber());
  indexedEntries_ = entries();
}

CMatGeono* CMatGeonoStore::firstOfGeometry(int geometryNumber) {
  if (indexedEntries_ != entries()) index();
  auto found = byGeometry_.find(geometryNumber);
  if (found == byGeometry_.end()) return nullptr;
  CMatGeono* a = find(found->second);
  if (a && a->geometryNumber() == geometryNumber) return a;
  // The store was changed without a change in its size: indexed again.
  index();
  found = byGeometry_.find(geometryNumber);
  return found == byGeometry_.end() ? nullptr : find(found->second);
}

CThickGeono::CThickGeono(int geometryNumber) : DbObject(geometryNumber) {}
CThickGeono::~CThickGeono() = default;

namespace {

int rdrComparePairs(const CThickGeono::User& a, const CThickGeono::User& b) {
  if (a.material != b.material) return a.material < b.material ? -1 : 1;
  if (a.position != b.position) return a.position < b.position ? -1 : 1;
  return 0;
}

}  // namespace

bool CThickGeono::extend(Run& run, const User& u) {
  const User last = run.at(run.size() - 1);
  const bool nextMaterial = u.position == last.position && static_cast<long long>(last.material) + 1 == u.material;
  const bool nextPosition = u.material == last.material && static_cast<long long>(last.position) + 1 == u.position;
  if (run.count == 1 && nextPosition) {
    run.count = -2;
    return true;
  }
  if (run.count > 0 && nextMaterial) {
    ++run.count;
    return true;
  }
  if (run.count < 0 && nextPosition) {
    --run.count;
    return true;
  }
  return false;
}

int CThickGeono::addUser(int materialNumber, int position) {
  const User u{materialNumber, position};
  ++users_;
  startsValid_ = false;
  if (runs_.empty() || rdrComparePairs(runs_.back().at(runs_.back().size() - 1), u) <= 0) {
    if (runs_.empty() || !extend(runs_.back(), u)) runs_.push_back(Run{materialNumber, position, 1});
    return 0;
  }
  // The last run whose first pair is not above u takes u at its end or is split around it.
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), u,
                                      [](const User& x, const Run& r) { return rdrComparePairs(x, r.at(0)) < 0; });
  if (after == runs_.begin()) {
    runs_.insert(runs_.begin(), Run{materialNumber, position, 1});
    return 0;
  }
  const auto at = static_cast<std::size_t>(after - runs_.begin()) - 1;
  Run& run = runs_[at];
  // Pairs of the run not above u.
  int low = 1, high = run.size();
  while (low < high) {
    const int mid = (low + high) / 2;
    if (rdrComparePairs(run.at(mid), u) <= 0)
      low = mid + 1;
    else
      high = mid;
  }
  const int before = low;
  if (before == run.size()) {
    if (!extend(run, u))
      runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(at) + 1, Run{materialNumber, position, 1});
    return 0;
  }
  const User rest = run.at(before);
  const int restSize = run.size() - before;
  const Run tail{rest.material, rest.position, run.count < 0 ? -restSize : restSize};
  run.count = run.count < 0 ? -before : before;
  if (run.count == -1) run.count = 1;
  const Run single{materialNumber, position, 1};
  const Run restRun{tail.material, tail.position, tail.count == -1 ? 1 : tail.count};
  const auto place = runs_.begin() + static_cast<std::ptrdiff_t>(at) + 1;
  runs_.insert(place, {single, restRun});
  return 0;
}

CThickGeono::User CThickGeono::user(int i) const {
  if (i == -1) i = users_ - 1;
  if (i < 0 || i >= users_) throw RWBoundsErr("geometry user index out of range");
  if (runs_.size() == 1) return runs_.front().at(i);
  if (!startsValid_) {
    starts_.resize(runs_.size());
    int next = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      starts_[r] = next;
      next += runs_[r].size();
    }
    startsValid_ = true;
  }
  const auto r = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), i) - starts_.begin()) - 1;
  return runs_[r].at(i - starts_[r]);
}

CMatThick::CMatThick(int materialNumber) : DbObject(materialNumber) {}
CMatThick::~CMatThick() = default;

CElemMat::CElemMat(int elementNumber, int elementType) : DbObject(elementNumber), elementType_(elementType) {}
CElemMat::~CElemMat() = default;

void CElemMatStore::insert(int elementNumber, int elementType) {
  ++entries_;
  if (!runs_.empty()) {
    Run& last = runs_.back();
    if (last.type == elementType && last.end() == elementNumber) {
      ++last.count;
      return;
    }
  }
  const bool ascending = sorted_ == runs_.size() && (runs_.empty() || runs_.back().end() <= elementNumber);
  runs_.push_back(Run{elementNumber, 1, elementType});
  if (ascending) sorted_ = runs_.size();
}

void CElemMatStore::sortRuns() const {
  if (sorted_ != runs_.size()) {
    // Sorted by first element, runs lie apart unless a number was given twice. The runs before
    // sorted_ were inserted before the others and hold each number once: in the present order
    // the earlier of two pairs of a number is the one inserted first.
    const auto byFirst = [](const Run& a, const Run& b) { return a.first < b.first; };
    std::vector<Run> sorted(runs_);
    std::stable_sort(sorted.begin(), sorted.end(), byFirst);
    bool overlap = false;
    for (std::size_t r = 1; r < sorted.size() && !overlap; ++r) overlap = sorted[r - 1].end() > sorted[r].first;
    if (!overlap) {
      runs_.swap(sorted);
    } else {
      // The pairs one by one in the present order, sorted by number, the first of each kept.
      sorted.clear();
      for (const Run& r : runs_)
        for (int k = 0; k < r.count; ++k) sorted.push_back(Run{r.first + k, 1, r.type});
      std::stable_sort(sorted.begin(), sorted.end(), byFirst);
      runs_.clear();
      for (const Run& p : sorted) {
        if (!runs_.empty() && runs_.back().end() > p.first) continue;
        if (!runs_.empty() && runs_.back().type == p.type && runs_.back().end() == p.first)
          ++runs_.back().count;
        else
          runs_.push_back(p);
      }
    }
    sorted_ = runs_.size();
  }
  // The array takes no more room than its runs once the inserts are over.
  if (runs_.capacity() > runs_.size() + runs_.size() / 4) runs_.shrink_to_fit();
}

const CElemMatStore::Run* CElemMatStore::lookup(int elementNumber) const {
  sortRuns();
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), elementNumber,
                                      [](int element, const Run& r) { return element < r.first; });
  if (after == runs_.begin()) return nullptr;
  const Run& run = *(after - 1);
  return elementNumber < run.end() ? &run : nullptr;
}

int CElemMatStore::elementType(int elementNumber) const {
  const Run* r = lookup(elementNumber);
  return r ? r->type : 0;
}

bool CElemMatStore::contains(int elementNumber) const { return lookup(elementNumber) != nullptr; }

void CElemMatStore::clear() {
  std::vector<Run>().swap(runs_);
  sorted_ = 0;
  entries_ = 0;
}

Mat_Angle::Mat_Angle(int materialNumber) : DbObject(materialNumber) {}
Mat_Angle::Mat_Angle(int materialNumber, const Vector& direction, int frameId)
    : DbObject(materialNumber), direction_(direction), frameId_(frameId) {}
Mat_Angle::~Mat_Angle() = default;

Prop_Angle::Prop_Angle(int localAxesNumber) : DbObject(localAxesNumber) {}
Prop_Angle::Prop_Angle(int localAxesNumber, const Vector& direction)
    : DbObject(localAxesNumber), direction_(direction) {}
Prop_Angle::~Prop_Angle() = default;

void addGECCENAssoc(GECCENAssocStore& store, int eccentricityNumber, int elementId) {
  store.findOrCreate(eccentricityNumber)->addElement(elementId);
}

void addTRANSNOAssoc(TRANSNOAssocStore& store, int localAxesNumber, GTraC::Element* element) {
  store.findOrCreate(localAxesNumber)->addElement(element);
}

GECCENAssocStore& geccenStartStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static GECCENAssocStore& store = *new GECCENAssocStore;
  return store;
}

GECCENAssocStore& geccenMidStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static GECCENAssocStore& store = *new GECCENAssocStore;
  return store;
}

GECCENAssocStore& geccenEndStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static GECCENAssocStore& store = *new GECCENAssocStore;
  return store;
}

TRANSNOAssocStore& transnoAssocStore() {
  // Never destroyed: the objects it holds stay reachable to the end.
  static TRANSNOAssocStore& store = *new TRANSNOAssocStore;
  return store;
}
