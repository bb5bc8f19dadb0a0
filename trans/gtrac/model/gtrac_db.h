// Where the neutral model meets the database access layer: the next free
// ids that renumbering compares with, and the puts of each kind of object.
// A put that finds no open database writes "<what> into the database not
// available" once through the message log and writes nothing.
#pragma once

#include <cstddef>

class BeamStore;
class CoordFrameStore;
class ElementStore;
class FieldStore;
class LbcStore;
class MaterialStore;
class NodeStore;
class PropertySetStore;

namespace GTraC {
class Group;
class LoadCase;
class Mpc;
}  // namespace GTraC

// Next free ids of the database; -1 when the database cannot tell.
int gtracDbNextNodeId();
int gtracDbNextElementId();
int gtracDbNextCoordFrameLabel();

// Rows that the node and element puts give the database per call: they hold one batch, not a
// copy of the whole store.
constexpr int kGtracDbPutBatch = 16384;

// Zeroed room of *bytes rounded up to whole huge pages (*bytes becomes that), starting at a
// multiple of their size and advised to be huge pages, so that its first writes cost a fault a
// huge page; null when the system gives none. gtracDbUnmapRoom gives it back.
void* gtracDbMapRoom(std::size_t* bytes);
void gtracDbUnmapRoom(void* room, std::size_t bytes);

// Puts: the number of objects written, or -1 when no database is open.
int gtracDbPutNodes(NodeStore& store);
// gtracDbPutNodes with each node's count of the elements of elements that use it: the next
// gtracDbPutElements of that store takes the nodes so made without reading their records.
int gtracDbPutNodesCounting(NodeStore& store, ElementStore& elements);
int gtracDbPutElements(ElementStore& store);
int gtracDbPutFrames(CoordFrameStore& store);
int gtracDbPutFields(FieldStore& store);
int gtracDbPutMaterials(MaterialStore& store);
// Creates the library sections; each beam takes its library id.
int gtracDbPutBeams(BeamStore& store);
int gtracDbPutPropertySets(PropertySetStore& store);
// Whether every element of store was written by the last gtracDbPutElements, into the database
// open now, and no element record was added to it or taken out of it since: an element of the
// store is then in the database without being looked up.
bool gtracDbElementsStored(const ElementStore& store);
int gtracDbPutLbcs(LbcStore& store);
int gtracDbPutGroup(GTraC::Group& group);
int gtracDbPutMpc(GTraC::Mpc& mpc);
int gtracDbPutLoadCase(GTraC::LoadCase& loadCase);
