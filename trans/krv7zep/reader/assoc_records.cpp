/*
 * Builds the numbered association objects that tie eccentricities, local axes, materials and
 * geometries to the elements using them. Each object hands one number to its DbObject base, and
 * the two add functions find or create the object under that number in the store given, then add
 * the element to it. Eccentricities have separate start, mid and end stores, so one number can
 * hold different elements in each. CThickGeono also keeps its users as a sorted list of material
 * and position pairs.
 */
#include "trans/krv7zep/reader/assoc_records.h"

#include "platform/rw/rwerr.h"

GECCENAssoc::GECCENAssoc(int eccentricityNumber) : DbObject(eccentricityNumber) {}
GECCENAssoc::~GECCENAssoc() = default;

TRANSNOAssoc::TRANSNOAssoc(int localAxesNumber) : DbObject(localAxesNumber) {}
TRANSNOAssoc::~TRANSNOAssoc() = default;

CMatGeono::CMatGeono(int materialNumber, int geometryNumber, int elementNumber)
    : DbObject(materialNumber), geometryNumber_(geometryNumber), elementNumber_(elementNumber) {}
CMatGeono::~CMatGeono() = default;

CThickGeono::CThickGeono(int geometryNumber) : DbObject(geometryNumber) {}
CThickGeono::~CThickGeono() = default;

namespace {

// Orders by material first and by position only within one material; addUser's search relies on
// this order.
int rdrComparePairs(const CThickGeono::User& a, const CThickGeono::User& b) {
  if (a.material != b.material) return a.material < b.material ? -1 : 1;
  if (a.position != b.position) return a.position < b.position ? -1 : 1;
  return 0;
}

}  // namespace

// Keeps the list sorted and keeps duplicates; the result is 0 on every path.
int CThickGeono::addUser(int materialNumber, int position) {
  User u;
  u.material = materialNumber;
  u.position = position;
  const int n = static_cast<int>(geometryUserList_.entries());
  // Pairs arriving in ascending order, or equal to the last one, are appended without a search.
  if (n == 0 || rdrComparePairs(geometryUserList_[static_cast<size_t>(n - 1)], u) <= 0) {
    geometryUserList_.append(u);
    return 0;
  }
  int low = 0, high = n - 1, at = -1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = rdrComparePairs(geometryUserList_[static_cast<size_t>(mid)], u);
    if (c == 0) {
      at = mid;
      break;
    }
    if (c < 0)
      low = mid + 1;
    else
      high = mid - 1;
  }
  // Without a match, low is the index of the first greater pair. Adding (3,0) to (1,2), (3,1),
  // (5,4) probes index 1, then 0, and inserts at 1.
  if (at < 0) at = low;
  geometryUserList_.insertAt(static_cast<size_t>(at), u);
  return 0;
}

const CThickGeono::User& CThickGeono::user(int i) const {
  // Because the list is sorted, -1 gives the greatest pair, not the one added latest.
  if (i == -1) return geometryUserList_.last();
  return geometryUserList_[static_cast<size_t>(i)];
}

CMatThick::CMatThick(int materialNumber) : DbObject(materialNumber) {}
CMatThick::~CMatThick() = default;

CElemMat::CElemMat(int elementNumber, int elementType) : DbObject(elementNumber), elementType_(elementType) {}
CElemMat::~CElemMat() = default;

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
