// Cartesian frames that replace a node's cylindrical or spherical frame, for
// the cards that can only carry a Cartesian transformation.
#pragma once

namespace GTraC {
class Lbc;
class Node;
}  // namespace GTraC

// Replaces the node's cylindrical (type 2) or spherical (type 3) analysis
// frame by a Cartesian frame at the node, which joins the frame store under
// the number after the frame count (or the next free one above it). A node
// at the frame's origin, a degenerate axis or another frame type raises an
// error. 0.
int transformNonCartesian(GTraC::Node& node);

// Gives every node of the LBC's first application region a Cartesian frame
// built from the LBC frame's transformation at the node.
void transformLbcFrame(const GTraC::Lbc& lbc);
