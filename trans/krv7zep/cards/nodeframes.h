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

// Transformation numbers that cards of the current FEM write carry without a
// frame of the store behind them (the cards of grounded springs and of
// property set orientations). A frame made afterwards never takes one, so
// each card keeps a number of its own.
void reserveTransformationNumber(int number);
bool transformationNumberReserved(int number);
// The largest reserved number; 0 when none is.
int largestReservedTransformationNumber();
// Empties the reservations and the orientation numbers of the property sets.
void clearReservedTransformationNumbers();
// The smallest number above `after` that neither a frame of the store nor a
// reservation holds.
int nextFreeFrameNumber(int after);
// The transformation number of the orientation of the property set with id `setId`, one for every
// card of the current FEM that carries or names it. The first ask for the set reserves `wanted`
// when neither a frame of the store nor a reservation holds it, else the next free number above
// it; every later ask for the set answers that number, whatever it wants.
int propertyOrientationNumber(int setId, int wanted);

// Gives every node of the LBC's first application region a Cartesian frame
// built from the LBC frame's transformation at the node.
void transformLbcFrame(const GTraC::Lbc& lbc);
