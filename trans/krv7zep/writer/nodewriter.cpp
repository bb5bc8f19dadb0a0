#include "trans/krv7zep/writer/nodewriter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/group.h"
#include "trans/gtrac/model/model_index.h"
#include "trans/gtrac/model/node.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/analysisset.h"
#include "trans/krv7zep/writer/writercommit.h"

namespace {

// Whether an element of the shape gives its nodes 3 degrees of freedom: a solid, or an element of
// a set of type 37.
bool nodeWriterSolidPair(int shape, const GTraC::Element* e) {
  if (shape == 5 || shape == 7 || shape == 8) return true;
  const PropertySet* set = e->propertySet();
  return set && set->condensationOption() == 37;
}

// Calls f(element) for every element of every property set, in store order.
template <class F>
void nodeWriterSetElements(F f) {
  DbObjectStoreIterator<PropertySet> sets(propertySetStore());
  while (PropertySet* set = sets()) {
    DbObjectStoreIterator<GTraC::Element> elements(*set);
    while (GTraC::Element* e = elements()) f(e);
  }
}

// Calls f(element) for every element of the store without a property set.
template <class F>
void nodeWriterLooseElements(F f) {
  DbObjectStoreIterator<GTraC::Element> elements(elementStore());
  while (GTraC::Element* e = elements())
    if (!e->propertySet()) f(e);
}

}  // namespace

int writeNodeCards(zepstream& stream, const GTraC::Node* node, int femNumber, float dofCount, float dofCode) {
  // Two lines of a keyword and four fields each, each a card of its own; written in place in the
  // stream's block of cards where it has one.
  constexpr std::size_t kLine = 8 + 4 * zepstream::kRealTextMax + 1;
  char local[kLine];
  auto field = [](char* p, float v) { return p + zepstream::formatReal(static_cast<double>(v), p); };
  auto card = [&](const char* keyword, float a, float b, float c, float d) {
    char* const room = stream.cardRoom(kLine);
    char* const start = room ? room : local;
    char* p = start;
    std::memcpy(p, keyword, 8);
    p = field(field(field(field(p + 8, a), b), c), d);
    *p++ = '\n';
    const auto n = static_cast<std::size_t>(p - start);
    if (room)
      stream.putCard(p, 1, n);
    else
      stream.writeCard(local, n, 1, n);
  };
  card("GNODE   ", static_cast<float>(node->id()), static_cast<float>(femNumber), dofCount, dofCode);
  card("GCOORD  ", static_cast<float>(femNumber), node->x(), node->y(), node->z());
  return 0;
}

int writeNodes(zepstream& stream, NodeTable& table, int /*unused*/) {
  stream.setIntWidth(8);
  const std::string setName = writerAnalysisSetName();
  const bool whole = writerIsWholeModel(setName);

  // The table's ids. For an analysis group, its node ids in ascending order, kept for marking its
  // members, unless the table holds them.
  std::vector<int32_t> ids;
  std::span<const int32_t> members;
  const bool given = !whole && table.count() > 0;
  // A node of the store numbered by an earlier writing.
  bool written = false;
  if (whole) {
    infoStream << "Writing whole model" << std::endl;
    ids.reserve(static_cast<size_t>(nodeStore().entries()));
    DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
    while (GTraC::Node* n = nodes()) {
      ids.push_back(n->id());
      written = written || n->altID() != 0;
    }
    table.addIds(static_cast<int>(ids.size()), ids.data());
    std::vector<int32_t>().swap(ids);
  } else if (!given) {
    GTraC::Group* group = groupByName(groupStore(), setName.c_str());
    if (group && group->numNodes() >= 1) members = writerSortedMemberIds(*group, true, ids);
    table.addIds(static_cast<int>(members.size()), members.data());
  }

  // Of an analysis group's nodes only the group's members are complete: one walk of the store
  // beside the group's sorted ids.
  if (given) {
    DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
    GTraC::Node* n = nodes();
    table.forEachId([&](int32_t id) {
      for (; n && n->id() < id; n = nodes()) {
        n->setIncomplete(true);
        written = written || n->altID() != 0;
      }
      if (n && n->id() == id) {
        n->setIncomplete(false);
        written = written || n->altID() != 0;
        n = nodes();
      }
    });
    for (; n; n = nodes()) {
      n->setIncomplete(true);
      written = written || n->altID() != 0;
    }
  } else if (!whole) {
    auto member = members.begin();
    DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
    while (GTraC::Node* n = nodes()) {
      while (member != members.end() && *member < n->id()) ++member;
      n->setIncomplete(member == members.end() || *member != n->id());
      written = written || n->altID() != 0;
    }
    members = {};
    std::vector<int32_t>().swap(ids);
  } else {
    infoStream << "Writing whole model" << std::endl;
  }

  // The degrees of freedom that the elements of the sets give their nodes and the nodes' numbers
  // in the order the elements use them, in one walk of the elements. Every node of the store is
  // written and numbered as it is written: this walk is needed only when a node written before
  // keeps the number it gives.
  int c = 1;
  if (written) {
    nodeWriterSetElements([&](GTraC::Element* e) {
      const GTraC::Element::NodeView v = e->nodeView();
      const bool solid = nodeWriterSolidPair(v.shape, e);
      for (int i = 0; i < v.count; ++i) {
        const GTraC::Node* n = GTraC::modelindex::nodeAt(v.handles[i]);
        if (!n) continue;
        table.setDofs(n->id(), solid ? 3 : 6, solid ? 123 : 123456);
        if (!table.isNumberedOrAbsent(n->id())) table.setNumber(n->id(), c++);
      }
    });
    nodeWriterLooseElements([&](GTraC::Element* e) {
      const GTraC::Element::NodeView v = e->nodeView();
      for (int i = 0; i < v.count; ++i) {
        const GTraC::Node* n = GTraC::modelindex::nodeAt(v.handles[i]);
        if (n && !table.isNumberedOrAbsent(n->id())) table.setNumber(n->id(), c++);
      }
    });
    if (table.countUnnumbered() != 0) {
      DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
      while (GTraC::Node* n = nodes())
        if (!table.isNumberedOrAbsent(n->id())) table.setNumber(n->id(), c++);
    }
  }

  // Writing pass. The table follows the numbers actually written, so that later sections refer
  // to the nodes as the file numbers them. The written degrees of freedom of every node at once,
  // without the node-to-element lists.
  GTraC::Node::computeAllDofs();
  c = 1;
  auto writeNode = [&](GTraC::Node* n, int count, int code) {
    writeNodeCards(stream, n, c, static_cast<float>(count), static_cast<float>(code));
    n->setAltID(c);
    table.setNumber(n->id(), c);
    ++c;
  };
  nodeWriterSetElements([&](GTraC::Element* e) {
    const GTraC::Element::NodeView v = e->nodeView();
    const bool solid = !written && nodeWriterSolidPair(v.shape, e);
    for (int i = 0; i < v.count; ++i) {
      GTraC::Node* n = GTraC::modelindex::nodeAt(v.handles[i]);
      if (!n) continue;
      if (!written) table.setDofs(n->id(), solid ? 3 : 6, solid ? 123 : 123456);
      if (n->altID() != 0) continue;
      const int count = n->numDofs();
      const int code = n->dofCode();
      if (!n->incomplete()) writeNode(n, count, code);
    }
  });
  nodeWriterLooseElements([&](GTraC::Element* e) {
    const GTraC::Element::NodeView v = e->nodeView();
    const bool solid = v.shape == 5 || v.shape == 7 || v.shape == 8;
    for (int i = 0; i < v.count; ++i) {
      GTraC::Node* n = GTraC::modelindex::nodeAt(v.handles[i]);
      if (n && n->altID() == 0) writeNode(n, solid ? 3 : 6, solid ? 123 : 123456);
    }
  });
  DbObjectStoreIterator<GTraC::Node> nodes(nodeStore());
  while (GTraC::Node* n = nodes())
    if (n->altID() == 0) writeNode(n, 6, 123456);

  return writerCommit();
}

int nodesPerEdge(const GTraC::Element* element) {
  if (!element) return 0;
  int corners = 0, full = 0;
  switch (element->shape()) {
    case 3:
      corners = 3;
      full = 6;
      break;
    case 4:
      corners = 4;
      full = 8;
      break;
    case 5:
      corners = 4;
      full = 10;
      break;
    case 7:
      corners = 6;
      full = 15;
      break;
    case 8:
      corners = 8;
      full = 20;
      break;
    default:
      return 0;
  }
  const int n = element->numNodes();
  return n == corners ? 2 : n == full ? 3 : 0;
}

void dofOptionDofs(const PropertySet* set, int& count, int& code) {
  const int option = set ? set->dofOption() : 0;
  if (option == 15) {
    count = 3;
    code = 123;
  } else if (option == 20) {
    count = 6;
    code = 123456;
  } else {
    count = 0;
    code = 0;
  }
}
