#include "trans/krv7zep/writer/elementwriter.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/model_util.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/cards/bntrcoscard.h"
#include "trans/krv7zep/cards/nodeframes.h"
#include "trans/krv7zep/conventions/zepra_elements.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/analysisset.h"
#include "trans/krv7zep/writer/bcwriter.h"
#include "trans/krv7zep/writer/materialwriter.h"
#include "trans/krv7zep/writer/shelllayerwriter.h"
#include "trans/krv7zep/writer/writercommit.h"

namespace {

constexpr int kElwListSize = 20;

enum class ElwThickness { PerElement, PerNode };

// Run-wide values of one writeElements call. The numbers handed out above the largest ids of the
// stores are counted in 64 bits: a store's largest id may be the largest int.
struct ElwRun {
  std::int64_t nextGeometry = 0;  // R: last per-element geometry number handed out
  std::int64_t nextMaterial = 1;
  int maxFrameId = 0;
  std::int64_t looseGeometry = 0;  // G0
  bool looseThicknessWritten = false;
  ElwThickness thicknessKind = ElwThickness::PerElement;
  // Numbers of the frames whose cards the frame section writes, ascending.
  std::vector<int> frameNumbers;
  // Scratch of the cards, reused from element to element.
  std::vector<float> values;
  std::vector<float> thickness;
};

// Reference values of one property set.
struct ElwSet {
  PropertySet* set = nullptr;
  int cond = 0;
  std::int64_t geometry = 0;
  int eccentricity = 0;
  std::int64_t transformation = 0;
  int eltyad = 0;
  std::int64_t material = 0;
  GTraC::Field* thickness = nullptr;
  bool has2081 = false;
  bool has2082 = false;
  bool has7613 = false;
};

bool elwHasWord(const PropertySet* set, int id) {
  PropertyWord w;
  return set->getWord(id, w);
}

ElwSet elwSetValues(PropertySet* set, ElwRun& run) {
  ElwSet s;
  s.set = set;
  s.cond = set->condensationOption();
  s.has2081 = elwHasWord(set, 2081);
  s.has2082 = elwHasWord(set, 2082);
  s.has7613 = elwHasWord(set, 7613);

  PropertyWord word;
  if (s.cond == 30 || s.cond == 18 || s.cond == 53 || s.cond == 54) {
    s.geometry = 0;
  } else {
    s.geometry = set->id();
    if (set->getWord(1080, word) && word.field() && set->laminationOption() != 3 && set->formulationOption() != 38) {
      const GTraC::Material* m = set->material();
      const bool special =
          m && m->category() == 4 && m->numConstModels() > 0 && m->constModel(0).magicNumber(1) == 90103;
      if (!special) {
        s.geometry = -1;
        s.thickness = word.field();
        if (word.dataType() == -7)
          run.thicknessKind = ElwThickness::PerNode;
        else if (word.dataType() == -1)
          run.thicknessKind = ElwThickness::PerElement;
      }
    }
  }

  if (s.cond == 42 && (s.has2081 || s.has2082)) s.eccentricity = -1;

  if (set->getWord(21, word) && word.coordFrameRef() && word.coordFrameRef()->id() != 0)
    s.transformation = word.coordFrameRef()->id();
  if (set->getWord(20, word) && (set->formulationOption() == 38 || set->laminationOption() == 3) &&
      shellLayersWriteAxes(*set)) {
    // The number of the set's material axes card, which the property writer writes with the
    // layers of a stiffened or layered shell.
    if (const int number = CZepBNTRCOSCard::orientationNumber(*set); number != 0) s.transformation = number;
  }
  if (s.cond == 42 && set->getWord(6, word)) s.transformation = std::int64_t{run.maxFrameId} + s.geometry;

  if (s.cond == 42 && set->getWord(7614, word) && word.name() == "Yes") s.eltyad = 1;

  if (set->getWord(13, word) && word.materialRef())
    s.material = materialCardNumber(*word.materialRef());
  else
    s.material = run.nextMaterial++;
  return s;
}

// The values after the GELMNT1 header of an element of the node view, into out (room for
// kElwListSize): their count, or -1 for a type without a row. Types of the file's own node order
// take the list; the others the FEM numbers of the element's own nodes in its own order.
int elwNodeValues(const GTraC::Element::NodeView& v, int type, const int list[kElwListSize], bool inSet, float* out) {
  int k = 0;
  auto fromList = [&](int count) {
    for (int i = 0; i < count; ++i) out[k++] = static_cast<float>(list[i]);
  };
  auto fromOwn = [&](int count, int zeros) {
    for (int i = 0; i < count; ++i) {
      const GTraC::Node* n = i < v.count ? GTraC::modelindex::nodeAt(v.handles[i]) : nullptr;
      out[k++] = static_cast<float>(n ? n->altID() : 0);
    }
    for (int i = 0; i < zeros; ++i) out[k++] = 0.0f;
  };
  switch (type) {
    case 20:
      fromList(20);
      return k;
    case 22:
    case 23:
      fromList(3);
      out[k++] = 0.0f;
      return k;
    case 28:
    case 29:
    case 35:
      if (!inSet && type == 35) return -1;
      fromList(8);
      return k;
    case 30:
      fromList(16);
      return k;
    case 31:
      fromList(12);
      return k;
    case 24:
    case 60:
      if (inSet)
        fromList(4);
      else
        fromOwn(4, 0);
      return k;
    case 33:
      fromList(4);
      return k;
    case 10:
    case 15:
      fromOwn(2, 2);
      return k;
    case 11:
    case 18:
    case 19:
      fromOwn(1, 3);
      return k;
    case 26:
    case 27:
    case 32:
    case 34:
      if (!inSet && type == 34) return -1;
      fromOwn(6, 2);
      return k;
    case 21:
      fromOwn(8, 0);
      return k;
    case 25:
    case 59:
      fromOwn(3, 1);
      return k;
    default:
      return -1;
  }
}

// Writes the card: "KEYWORD " and the values, four to a line, continuation lines opened by eight
// blanks, and its line end, in one write. The text is built in place in the stream's block of
// cards, or where it has none in a buffer the writer reuses.
void elwPutCard(zepstream& stream, const char* keyword, const float* values, size_t count) {
  static std::vector<char> text;
  const size_t room = 8 + count * zepstream::kRealTextMax + (count / 4 + 1) * 9;
  char* const block = stream.cardRoom(room);
  if (!block && text.size() < room) text.resize(room);
  char* const start = block ? block : text.data();
  char* p = start;
  const size_t head = std::strlen(keyword);
  std::memcpy(p, keyword, head);
  p += head;
  int lines = 1;
  size_t second = 0;
  // Four fields a line.
  for (size_t i = 0; i < count;) {
    if (i > 0) {
      std::memcpy(p, "\n        ", 9);
      if (lines++ == 1) second = static_cast<size_t>(p - start) + 1;
      p += 9;
    }
    const size_t end = count - i > 4 ? i + 4 : count;
    for (; i < end; ++i) p += zepstream::formatReal(static_cast<double>(values[i]), p);
  }
  *p++ = '\n';
  const size_t n = static_cast<size_t>(p - start);
  if (block)
    stream.putCard(p, lines, lines > 1 ? second : n);
  else
    stream.writeCard(start, n, lines, lines > 1 ? second : n);
}

void elwWriteCard(zepstream& stream, const char* keyword, const std::vector<float>& values) {
  elwPutCard(stream, keyword, values.data(), values.size());
}

void elwGelth(zepstream& stream, std::int64_t number, float thickness) {
  const float values[4] = {static_cast<float>(number), thickness, 0.0f, 0.0f};
  elwPutCard(stream, "GELTH   ", values, 4);
}

// The FEM numbers of the nodes of an element of the node view and ZEPRA type in the file's node
// order of the type, once its first node carries its number; zeros elsewhere.
void elwFillList(const GTraC::Element::NodeView& v, int type, int list[kElwListSize]) {
  std::fill(list, list + kElwListSize, 0);
  const GTraC::Node* first = v.count > 0 ? GTraC::modelindex::nodeAt(v.handles[0]) : nullptr;
  if (first && first->altID() > 0) zepraTypeNodeNumbers(type, v.count, v.handles, list);
}

bool elwRegionHoldsElement(const GTraC::Lbc* lbc, const GTraC::Element* element) {
  for (int j = 0; j < lbc->numEntities(0); ++j) {
    const LoadEntity* entity = lbc->entityAt(0, j);
    if (entity && entity->element() && entity->element()->id() == element->id()) return true;
  }
  return false;
}

bool elwRegionHoldsNode(const GTraC::Lbc* lbc, const GTraC::Node* node) {
  for (int j = 0; j < lbc->numEntities(1); ++j) {
    const LoadEntity* entity = lbc->entityAt(1, j);
    if (entity && entity->node() && entity->node()->id() == node->id()) return true;
  }
  return false;
}

// The pin LBCs (type 1045) of the LBC store in store order, each with the sorted ids of its
// elements and nodes: the pin of an element found without walking every LBC's entities.
class ElwPins {
 public:
  ElwPins() {
    DbObjectStoreIterator<GTraC::Lbc> lbcs(lbcStore());
    while (GTraC::Lbc* lbc = lbcs()) {
      if (lbc->type() != 1045) continue;
      Pin pin{lbc, entityIds(lbc, 0), entityIds(lbc, 1)};
      pins_.push_back(std::move(pin));
    }
  }
  // The first pin LBC holding the element (and the node, when given).
  GTraC::Lbc* find(const GTraC::Element* element, const GTraC::Node* node = nullptr) const {
    if (pins_.empty() || !element) return nullptr;
    for (const Pin& pin : pins_)
      if (std::binary_search(pin.elements.begin(), pin.elements.end(), element->id()) &&
          (!node || std::binary_search(pin.nodes.begin(), pin.nodes.end(), node->id())))
        return pin.lbc;
    return nullptr;
  }

 private:
  struct Pin {
    GTraC::Lbc* lbc;
    std::vector<int> elements;
    std::vector<int> nodes;
  };
  static std::vector<int> entityIds(const GTraC::Lbc* lbc, int kind) {
    std::vector<int> ids;
    for (int j = 0; j < lbc->numEntities(kind); ++j) {
      const LoadEntity* entity = lbc->entityAt(kind, j);
      if (!entity) continue;
      if (kind == 0 && entity->element()) ids.push_back(entity->element()->id());
      if (kind == 1 && entity->node()) ids.push_back(entity->node()->id());
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  std::vector<Pin> pins_;
};

void elwPinWarning() { errorStream << "Warning : Pin-dof is defined for 3-noded beam" << std::endl; }

int elwPinNumber(const ElwPins& pins, const GTraC::Element* e, const GTraC::Node* node) {
  const GTraC::Lbc* pin = node ? pins.find(e, node) : nullptr;
  return pin ? 2 * pin->id() : 0;
}

// The number of a grounded spring's transformation card: its FEM number k,
// unless the frame section writes a frame under k or an earlier spring card
// holds it; then the number after the largest frame id and every number
// handed out. The number is reserved, so that no frame made later takes it.
int elwSpringNumber(const ElwRun& run, int k) {
  int number = k;
  if (std::binary_search(run.frameNumbers.begin(), run.frameNumbers.end(), k) || transformationNumberReserved(k)) {
    const int largest = std::max(run.maxFrameId, largestReservedTransformationNumber());
    if (largest == INT_MAX) raiseError("No transformation number is left above %d for element %d", INT_MAX, k);
    number = largest + 1;
  }
  reserveTransformationNumber(number);
  return number;
}

void elwWriteSetReference(zepstream& stream, GTraC::Element* e, const ElwSet& s, ElwRun& run, const ElwPins& pins,
                          CZepBNTRCOSCard& spring, const GTraC::CoordFrame& global) {
  const GTraC::Element::NodeView view = e->nodeView();
  const int n = view.count, shape = view.shape;
  const int k = e->altID();
  const GTraC::Lbc* pin = pins.find(e);
  int p = 0;
  if (pin) {
    if (n == 2 && s.cond == 42)
      p = -1;
    else
      elwPinWarning();
  }

  std::int64_t geometry = s.geometry;
  if (s.thickness) {
    ++run.nextGeometry;
    geometry = run.thicknessKind == ElwThickness::PerElement ? run.nextGeometry : -1;
  }

  std::int64_t transformation = s.transformation;
  if (shape == 2) {
    transformation = s.cond == 42 ? k : 0;
  } else if (shape == 1 && zepraElementType(e, s.set) == 18) {
    if (spring.setFromElement(e) != 0) {
      errorStream << "Warning: The grounded spring on element (KorvinID=" << e->id()
                  << ") has no defined frame, will use the global instead" << std::endl;
      spring.setFromFrame(&global);
    }
    transformation = elwSpringNumber(run, k);
    spring.setNumber(static_cast<float>(transformation));
  }

  std::vector<float>& values = run.values;
  values.assign({static_cast<float>(k), static_cast<float>(s.material), 0, 0, 0, 0, 0, 0, static_cast<float>(geometry),
                 static_cast<float>(p), static_cast<float>(s.eccentricity), static_cast<float>(transformation)});
  if (geometry == -1)
    for (int i = 0; i < n; ++i) values.push_back(static_cast<float>(run.nextGeometry + i));
  if (s.cond == 42) {
    const int a1 = s.has2081 ? 3 * k - 2 : 0;
    const int a2 = s.has2082 ? 3 * k : 0;
    if (n == 2 && pin) {
      values.insert(values.end(), {static_cast<float>(elwPinNumber(pins, e, e->node(0))),
                                   static_cast<float>(elwPinNumber(pins, e, e->node(1))), static_cast<float>(a1),
                                   static_cast<float>(a2)});
    } else if (n == 2) {
      if (a1 != 0 || a2 != 0) values.insert(values.end(), {static_cast<float>(a1), static_cast<float>(a2), 0.0f, 0.0f});
    } else {
      const int b1 = s.has2081 ? 3 * k - 2 : 0;
      const int b2 = s.has2082 ? 3 * k - 1 : 0;
      const int b3 = ((s.has2081 && s.has2082) || s.has7613) ? 3 * k : 0;
      if (b1 != 0 || b2 != 0 || b3 != 0)
        values.insert(values.end(), {static_cast<float>(b1), static_cast<float>(b2), static_cast<float>(b3), 0.0f});
    }
  }
  elwWriteCard(stream, "GELREF1 ", values);

  if (s.thickness) {
    // The field's values held for the element or its nodes, else the
    // field evaluated there.
    const int comps = std::max(1, s.thickness->components());
    std::vector<float>& t = run.thickness;
    t.assign(static_cast<size_t>(std::max(1, e->numNodes()) * comps), 0.0f);
    if (run.thicknessKind == ElwThickness::PerElement) {
      s.thickness->evaluateOnElement(e, t.data(), 0);
      elwGelth(stream, run.nextGeometry, t[0]);
    } else {
      s.thickness->evaluateOnElement(e, t.data(), 1);
      const int* map = zepraFaceMap(zepraElementType(e, s.set), 0);
      for (int i = 0; i < n; ++i) {
        const int slot = (map && i < kElwListSize) ? map[i] : i;
        const size_t at = static_cast<size_t>(slot * comps);
        elwGelth(stream, run.nextGeometry + i, at < t.size() ? t[at] : 0.0f);
      }
      run.nextGeometry += n - 1;
    }
  }

  if (spring.number() != 0.0f) {
    spring.write(stream);
    spring.setNumber(0.0f);
  }
}

void elwWriteLooseReference(zepstream& stream, GTraC::Element* e, ElwRun& run, const ElwPins& pins) {
  const int n = e->numNodes();
  const GTraC::Lbc* pin = pins.find(e);
  int p = 0;
  if (pin) {
    if (n == 2 && e->shape() == 2)
      p = -1;
    else
      elwPinWarning();
  }
  const bool shell = e->shape() == 3 || e->shape() == 4;
  std::vector<float>& values = run.values;
  values.assign({static_cast<float>(e->altID()), 0, 0, 0, 0, 0, 0, 0, static_cast<float>(shell ? run.looseGeometry : 0),
                 static_cast<float>(p), 0, 0});
  if (p == -1)
    values.insert(values.end(), {static_cast<float>(elwPinNumber(pins, e, e->node(0))),
                                 static_cast<float>(elwPinNumber(pins, e, e->node(1))), 0.0f, 0.0f});
  elwWriteCard(stream, "GELREF1 ", values);
  if (shell && !run.looseThicknessWritten) {
    elwGelth(stream, run.looseGeometry, 0.0f);
    run.looseThicknessWritten = true;
  }
}

// Calls f with the element store's element of each member of the set, in id order; members
// the store lacks are passed over. The store is walked once beside the set's ascending ids,
// galloping over the elements of other sets.
template <class F>
void elwForStoreMembers(PropertySet& set, F f) {
  auto& store = elementStore();
  store.flush();
  const int n = store.entries();
  auto idAt = [&store](int i) { return store.at(i)->id(); };
  // The store walked beside the members: the next element of the store is looked at first, as
  // the members mostly follow one another there.
  DbObjectStoreIterator<GTraC::Element> walk(store);
  int at = 0;
  GTraC::Element* held = walk();
  int heldId = held ? held->id() : 0;
  DbObjectStoreIterator<GTraC::Element> members(set);
  while (GTraC::Element* m = members()) {
    const int id = m->id();
    if (held && heldId < id) {
      held = walk();
      ++at;
      if (held && held->id() < id) {
        // idAt(low) < id; the first slot at or above id lies in (low, high].
        int low = at, step = 1, high = at + 1;
        while (high < n && idAt(high) < id) {
          low = high;
          step *= 2;
          high = low + step;
        }
        if (high > n) high = n;
        while (high - low > 1) {
          const int mid = low + (high - low) / 2;
          if (idAt(mid) < id)
            low = mid;
          else
            high = mid;
        }
        at = high;
        walk.seek(at);
        held = walk();
      }
      heldId = held ? held->id() : 0;
    }
    if (held && heldId == id) f(held);
  }
}

}  // namespace

GTraC::Lbc* findPinLbc(const GTraC::Element* element) {
  if (!element) return nullptr;
  DbObjectStoreIterator<GTraC::Lbc> lbcs(lbcStore());
  while (GTraC::Lbc* lbc = lbcs())
    if (lbc->type() == 1045 && elwRegionHoldsElement(lbc, element)) return lbc;
  return nullptr;
}

GTraC::Lbc* findPinLbcAtNode(const GTraC::Element* element, const GTraC::Node* node) {
  if (!element || !node) return nullptr;
  DbObjectStoreIterator<GTraC::Lbc> lbcs(lbcStore());
  while (GTraC::Lbc* lbc = lbcs())
    if (lbc->type() == 1045 && elwRegionHoldsElement(lbc, element) && elwRegionHoldsNode(lbc, node)) return lbc;
  return nullptr;
}

void writeElements(zepstream& stream, int& status, int /*unused3*/, ElementTable& table, NodeTable& /*nodes*/,
                   int /*unused6*/) {
  status = 1;
  PropertySetStore& sets = propertySetStore();
  ElwRun run;
  run.nextGeometry = std::int64_t{sets.maxId()} + 1;
  run.nextMaterial = std::int64_t{materialStore().maxId()} + 1;
  run.maxFrameId = coordFrameStore().maxId();
  run.frameNumbers = frameSectionNumbers();
  clearReservedTransformationNumbers();
  run.looseGeometry = sets.entries() > 0 ? std::int64_t{sets.maxId()} + 1 : 0;
  const GTraC::Coord0 global;

  const std::string setName = writerAnalysisSetName();
  std::vector<int32_t> ids;
  std::span<const int32_t> members;
  if (!writerIsWholeModel(setName)) {
    // A table that holds ids holds the group's members already.
    if (GTraC::Group* group = groupByName(groupStore(), setName.c_str())) {
      if (table.count() == 0) members = writerSortedMemberIds(*group, false, ids);
    } else {
      errorStream << "Analysis set group " << setName << " not found." << '\n';
    }
  } else {
    infoStream << "Writing whole model" << std::endl;
    ids.reserve(static_cast<size_t>(elementStore().entries()));
    DbObjectStoreIterator<GTraC::Element> all(elementStore());
    while (GTraC::Element* e = all()) ids.push_back(e->id());
    members = ids;
  }
  table.addIds(static_cast<int>(members.size()), members.data());
  members = {};
  std::vector<int32_t>().swap(ids);
  const ElwPins pins;

  int j = 1;
  int list[kElwListSize];
  // The GELMNT1 header and the values after it.
  float card[4 + kElwListSize];
  // The store's elements written as members of their own property set: each at most once (a set
  // meets an element once, and the element names one set).
  int inOwnSet = 0;
  DbObjectStoreIterator<PropertySet> setIt(sets);
  while (PropertySet* set = setIt()) {
    if (set->incomplete()) continue;
    const ElwSet values = elwSetValues(set, run);
    // The type of the set's elements of one shape and node count, worked out once for a run of them.
    int lastShape = -1, lastCount = -1, type = 0;
    elwForStoreMembers(*set, [&](GTraC::Element* e) {
      const GTraC::Element::NodeView v = e->nodeView();
      if (v.shape != lastShape || v.count != lastCount) {
        type = zepraElementType(e, set);
        lastShape = v.shape;
        lastCount = v.count;
      }
      elwFillList(v, type, list);
      card[0] = static_cast<float>(e->id());
      card[1] = static_cast<float>(j);
      card[2] = static_cast<float>(type);
      card[3] = static_cast<float>(values.eltyad);
      int count = elwNodeValues(v, type, list, true, card + 4);
      if (count < 0) {
        count = 0;
        std::printf("Unknown element type: %d (on element %d)", type, e->id());
        std::fflush(stdout);
      }
      elwPutCard(stream, "GELMNT1 ", card, static_cast<size_t>(4 + count));
      table.setNumber(e->id(), j);
      e->setAltID(j);
      ++j;
      if (e->propertySet() == set) ++inOwnSet;
    });
    CZepBNTRCOSCard spring;
    spring.setNumber(0.0f);
    elwForStoreMembers(*set,
                       [&](GTraC::Element* e) { elwWriteSetReference(stream, e, values, run, pins, spring, global); });
  }

  // Elements written without a property set, named in one warning: their references carry no
  // material card and no section.
  std::string loose;
  int looseCount = 0;
  // When every element of the store was written with its own set, none is without one.
  const bool anyLoose = inOwnSet < elementStore().entries();
  DbObjectStoreIterator<GTraC::Element> looseIt(elementStore());
  while (GTraC::Element* e = anyLoose ? looseIt() : nullptr) {
    if (e->propertySet()) continue;
    const int type = zepraElementType(e, nullptr);
    if (type == 0) continue;
    if (looseCount < 10)
      loose += (looseCount == 0 ? "" : ", ") + std::to_string(e->id());
    else if (looseCount == 10)
      loose += ", ...";
    ++looseCount;
    const GTraC::Element::NodeView v = e->nodeView();
    elwFillList(v, type, list);
    stream << "GELMNT1 " << static_cast<double>(e->id()) << static_cast<double>(j) << static_cast<double>(type) << 0.0
           << '\n';
    float nodeValues[kElwListSize];
    const int count = std::max(0, elwNodeValues(v, type, list, false, nodeValues));
    for (int i = 0; i < count; ++i) {
      if (i % 4 == 0) stream << "        ";
      stream << static_cast<double>(nodeValues[i]);
      if (i % 4 == 3 || i + 1 == count) stream << '\n';
    }
    table.setNumber(e->id(), j);
    e->setAltID(j);
    elwWriteLooseReference(stream, e, run, pins);
    ++j;
  }
  if (looseCount == 1)
    errorStream << "Warning: element " << loose
                << " has no property set: its GELREF1 card names material 0 and no section (thickness 0 for a "
                   "shell)."
                << std::endl;
  else if (looseCount > 1)
    errorStream << "Warning: " << std::to_string(looseCount) << " elements have no property set (elements " << loose
                << "): their GELREF1 cards name material 0 and no section (thickness 0 for a shell)." << std::endl;
  writerCommit();
}
