#include "trans/krv7zep/cards/zepnode.h"

CZepNode::CZepNode(int id, float x, float y, float z) : GTraC::Node(id, x, y, z, 0, 0) {}

CZepNode::~CZepNode() = default;

CZepElem::CZepElem(int id, int shape, int nodeCount, const int nodeIds[])
    : GTraC::Element(id, shape, nodeCount, nodeIds) {}

CZepElem::~CZepElem() = default;
