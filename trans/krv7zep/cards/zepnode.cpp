#include "trans/krv7zep/cards/zepnode.h"

CZepNode::CZepNode(int id, float x, float y, float z) : GTraC::Node(id, x, y, z, 0, 0) {}

CZepNode::~CZepNode() = default;

CZepElem::CZepElem(int id, int shape, int nodeCount, const int nodeIds[])
    : GTraC::Element(id, shape, nodeCount, nodeIds) {}

CZepElem::CZepElem(const CZepElem& other)
    : GTraC::Element(other),
      geometryNumber_(other.geometryNumber_),
      materialNumber_(other.materialNumber_),
      links_(other.links_ ? std::make_unique<Links>(*other.links_) : nullptr) {}

CZepElem& CZepElem::operator=(const CZepElem& other) {
  if (this != &other) {
    CZepElem copy(other);
    GTraC::Element::operator=(copy);
    geometryNumber_ = copy.geometryNumber_;
    materialNumber_ = copy.materialNumber_;
    links_ = std::move(copy.links_);
  }
  return *this;
}

CZepElem::~CZepElem() = default;

CZepElem::Links& CZepElem::links() {
  if (!links_) links_ = std::make_unique<Links>();
  return *links_;
}

void CZepElem::setTransformationNumber(int n) {
  if (n != 0 || links_) links().transformation = n;
}

void CZepElem::setPinCodes(int end1, int end2) {
  if (end1 == 0 && end2 == 0 && !links_) return;
  Links& l = links();
  l.pins[0] = end1;
  l.pins[1] = end2;
}

void CZepElem::setEccentricityNumbers(int start, int end, int middle) {
  if (start == 0 && end == 0 && middle == 0 && !links_) return;
  Links& l = links();
  l.ecc[EccStart] = start;
  l.ecc[EccEnd] = end;
  l.ecc[EccMiddle] = middle;
}

const RWCString& CZepElem::eltyadText() const {
  static const RWCString yes("Yes"), no("No"), none;
  return eltyad() == 1 ? yes : eltyad() == 0 ? no : none;
}
