// Loads on beams and element faces written at once: surface tractions and
// hydrostatic pressures (BEUSLO), concentrated and distributed beam loads
// and line loads (BELOAD1, BELLO2) and beam pin flags (BELFIX).
#pragma once

class ElementTable;
class NodeTable;
class zepstream;

namespace GTraC {
class Element;
class Lbc;
}  // namespace GTraC

// Load by components (type 1036): per shell or solid face one BEUSLO card of
// load type 2 with the vector at every node of the face; a BELLO2 card
// for other elements.
void writeSurfaceTractions(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements,
                           float scale);
// Hydrostatic pressure (type 1039): per face one BEUSLO card of load type 3
// with the unit value that the sign of variable 1 selects.
void writeHydrostaticPressures(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements,
                               float scale);
// Concentrated beam load (type 1041): on a 2-node beam a BELOAD1 line load
// over the band of variable 4 (percent of the length) around the distance
// of variable 3; on a 3-node beam a BELLO2 card when the load has neither.
void writeConcentratedBeamLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements,
                                float scale);
// Distributed beam load (type 1042), element uniform (application type 2)
// or element variable (3): BELOAD1 on 2-node beams, BELLO2 on 3-node beams
// when the load leaves no length free.
void writeDistributedBeamLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements,
                               float scale);
// Line loads (type 1046): the force and the moment along beams, shell edges
// and (the force) solid edges, as writeElementForceLoads writes them.
void writeLineLoads(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements, float scale);
// Beam pin flags (type 1045): one BELFIX card numbered 2 x LBC id.
void writeBeamPinFlags(zepstream& fem, GTraC::Lbc& lbc, int llc, NodeTable& nodes, ElementTable& elements, float scale);
// A line load (force when loadType is 1, moment when 3) along a beam: a
// BELOAD1 card on a 2-node beam (a moment is refused with a warning), a
// BELLO2 card on a 3-node beam.
void writeBeamLineLoad(zepstream& fem, GTraC::Lbc& lbc, int llc, GTraC::Element& element, int loadType,
                       const float vector[3]);
// A force along an edge of a solid: a BELLO2 card with the face's side code
// and the force at each node of the edge.
void writeSolidEdgeLoad(zepstream& fem, GTraC::Lbc& lbc, int llc, GTraC::Element& element, int k, const float force[3]);
