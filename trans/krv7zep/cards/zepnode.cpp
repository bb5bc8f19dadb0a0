#include "trans/krv7zep/cards/zepnode.h"

CZepNode::CZepNode(int id, float x, float y, float z) : GTraC::Node(id, x, y, z, 0, 0) {}

CZepNode::~CZepNode() = default;

CZepElem::CZepElem(int id, int shape, int nodeCount, const int nodeIds[])
    : GTraC::Element(id, shape, nodeCount, nodeIds) {}

CZepElem::~CZepElem() = default;

const RWCString& CZepElem::eltyadText() const {
  static const RWCString yes("Yes"), no("No"), none;
  return eltyad() == 1 ? yes : eltyad() == 0 ? no : none;
}
