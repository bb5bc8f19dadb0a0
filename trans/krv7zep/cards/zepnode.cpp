/*
 * Keeps the card data that the reader adds to the neutral model's nodes and elements without
 * making either larger. A node's degree-of-freedom count goes into spare bits of the node, or into
 * a side table keyed by the node's address when the bits can't hold it. An element holds only an
 * index into a shared table of number combinations: the number getters look the combination up,
 * and a setter moves the element to the index of the changed combination.
 */
#include "trans/krv7zep/cards/zepnode.h"

#include "trans/gtrac/model/value_table.h"

#include <cmath>
#include <unordered_map>

// The reader's nodes and elements take the blocks of the neutral model's.
static_assert(sizeof(CZepNode) == sizeof(GTraC::Node), "a reader node is a node's block");
// A data member added to either reader class would fail these checks, so new data has to fit
// existing bits or live in a table.
static_assert(sizeof(CZepElem) == sizeof(GTraC::Element), "a reader element is an element's block");

namespace {

// The degree-of-freedom counts read for the reader nodes whose count is no small whole number.
std::unordered_map<const CZepNode*, float>& zepAsideDofs() {
  // Never destroyed: nodes may outlive every static object.
  static auto& table = *new std::unordered_map<const CZepNode*, float>;
  return table;
}

}  // namespace

CZepNode::CZepNode(int id, float x, float y, float z) : GTraC::Node(id, x, y, z, 0, 0) { setNumDofsRead(0.0f); }

// The count is set again through the setter because an aside count is filed under the other node's
// address, which the base copy can't carry over.
CZepNode::CZepNode(const CZepNode& other) : GTraC::Node(other) { setNumDofsRead(other.numDofsRead()); }

CZepNode& CZepNode::operator=(const CZepNode& other) {
  if (this != &other) {
    GTraC::Node::operator=(other);
    setNumDofsRead(other.numDofsRead());
  }
  return *this;
}

CZepNode::~CZepNode() {
  // The aside entry has to go with the node, since its key is the node's address.
  if (derivedBits() == kDofsAside) zepAsideDofs().erase(this);
}

// A count of 6 is stored as bits 7 and read back as 7 - 1. Counts such as 2.5, -1 or NaN fail the
// test and go to the table, with the bits set to kDofsAside.
void CZepNode::setNumDofsRead(float n) {
  // A whole number below kDofsAside - 1, not -0: the bits are its value plus one.
  const bool inBits = n >= 0.0f && n < static_cast<float>(kDofsAside - 1) && n == std::floor(n) && !std::signbit(n);
  if (inBits) {
    // The old bits tell whether an entry exists, so they are checked before being overwritten.
    if (derivedBits() == kDofsAside) zepAsideDofs().erase(this);
    setDerivedBits(static_cast<unsigned>(n) + 1);
    return;
  }
  zepAsideDofs()[this] = n;
  setDerivedBits(kDofsAside);
}

// Reached from numDofsRead when the bits are kDofsAside; at() throws without an entry, so bits and
// table must change together.
float CZepNode::asideNumDofsRead() const { return zepAsideDofs().at(this); }

CZepElem::CZepElem(int id, int shape, int nodeCount, const int nodeIds[])
    : GTraC::Element(id, shape, nodeCount, nodeIds) {
  // Makes the kind extra 1, which is already enough for zepElemOf and zepDelete to recognise a
  // reader element.
  setRefsIndex(0);
}

// Copying the index shares the combination; a later setter moves only the element it is called on.
CZepElem::CZepElem(const CZepElem& other) : GTraC::Element(other) { setKindExtra(other.kindExtra()); }

CZepElem& CZepElem::operator=(const CZepElem& other) {
  if (this != &other) {
    GTraC::Element::operator=(other);
    setKindExtra(other.kindExtra());
  }
  return *this;
}

CZepElem::~CZepElem() = default;

namespace {

// Geometry, material, transformation, pin and eccentricity numbers of a reader element.
struct ZepElemRefs {
  int geometry = 0;
  int material = 0;
  int transformation = 0;
  int pins[2] = {0, 0};
  int ecc[3] = {0, 0, 0};
  bool operator==(const ZepElemRefs&) const = default;
};

// Mixes all eight numbers that operator== compares, one after the other, so equal combinations
// hash alike.
struct ZepElemRefsHash {
  std::size_t operator()(const ZepElemRefs& r) const {
    std::size_t h = valueTableMix(0, static_cast<std::uint32_t>(r.geometry));
    h = valueTableMix(h, static_cast<std::uint32_t>(r.material));
    h = valueTableMix(h, static_cast<std::uint32_t>(r.transformation));
    for (int p : r.pins) h = valueTableMix(h, static_cast<std::uint32_t>(p));
    for (int e : r.ecc) h = valueTableMix(h, static_cast<std::uint32_t>(e));
    return h;
  }
};

// Tells the single-step changes apart: geometry 5 and material 5 from the same index are different
// steps.
enum ZepElemRefsField : std::uint32_t { kZepGeometry, kZepMaterial, kZepTransformation, kZepPins };

ValueTable<ZepElemRefs, ZepElemRefsHash>& zepElemRefs() {
  // Never destroyed: elements may outlive every static object.
  static auto& table = *new ValueTable<ZepElemRefs, ZepElemRefsHash>;
  return table;
}

// The casts through uint32 keep a negative b from spilling into a's half: (1, -1) packs to
// 0x00000001FFFFFFFF.
std::uint64_t zepPack(int a, int b) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) | static_cast<std::uint32_t>(b);
}

}  // namespace

int CZepElem::geometryNumber() const { return zepElemRefs().at(refsIndex()).geometry; }

// Other elements may share the present combination, so the change is made by switching this
// element's index. An unchanged number returns early.
void CZepElem::setGeometryNumber(int n) {
  const std::uint32_t from = refsIndex();
  if (zepElemRefs().at(from).geometry == n) return;
  setRefsIndex(
      zepElemRefs().with(from, kZepGeometry, static_cast<std::uint32_t>(n), [n](ZepElemRefs& r) { r.geometry = n; }));
}

int CZepElem::materialNumber() const { return zepElemRefs().at(refsIndex()).material; }

void CZepElem::setMaterialNumber(int n) {
  const std::uint32_t from = refsIndex();
  if (zepElemRefs().at(from).material == n) return;
  setRefsIndex(
      zepElemRefs().with(from, kZepMaterial, static_cast<std::uint32_t>(n), [n](ZepElemRefs& r) { r.material = n; }));
}

int CZepElem::transformationNumber() const { return zepElemRefs().at(refsIndex()).transformation; }

void CZepElem::setTransformationNumber(int n) {
  const std::uint32_t from = refsIndex();
  if (zepElemRefs().at(from).transformation == n) return;
  setRefsIndex(zepElemRefs().with(from, kZepTransformation, static_cast<std::uint32_t>(n),
                                  [n](ZepElemRefs& r) { r.transformation = n; }));
}

// The mask keeps the index inside the array for any end; 2 reads the same code as 0.
int CZepElem::pinCode(int end) const { return zepElemRefs().at(refsIndex()).pins[end & 1]; }

void CZepElem::setPinCodes(int end1, int end2) {
  const std::uint32_t from = refsIndex();
  const ZepElemRefs& r = zepElemRefs().at(from);
  if (r.pins[0] == end1 && r.pins[1] == end2) return;
  setRefsIndex(zepElemRefs().with(from, kZepPins, zepPack(end1, end2), [end1, end2](ZepElemRefs& v) {
    v.pins[0] = end1;
    v.pins[1] = end2;
  }));
}

int CZepElem::eccentricityNumber(int where) const {
  return (where >= 0 && where < 3) ? zepElemRefs().at(refsIndex()).ecc[where] : 0;
}

void CZepElem::setEccentricityNumbers(int start, int end, int middle) {
  const std::uint32_t from = refsIndex();
  const ZepElemRefs& r = zepElemRefs().at(from);
  if (r.ecc[EccStart] == start && r.ecc[EccEnd] == end && r.ecc[EccMiddle] == middle) return;
  // A copy is changed, since the table's entry may belong to other elements too.
  ZepElemRefs to = r;
  to.ecc[EccStart] = start;
  to.ecc[EccEnd] = end;
  to.ecc[EccMiddle] = middle;
  // Three numbers do not fit one transition key: the combination is looked up whole.
  setRefsIndex(zepElemRefs().indexOf(to));
}

const RWCString& CZepElem::eltyadText() const {
  static const RWCString yes("Yes"), no("No"), none;
  return eltyad() == 1 ? yes : eltyad() == 0 ? no : none;
}
