#include "trans/gtrac/model/model_index.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/node.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace GTraC {

namespace modelindex {

namespace {

// Pointers in chunks of fixed size: growing never copies or over-allocates by more than a chunk.
class MiChunkedTable {
 public:
  static constexpr std::uint32_t kChunk = 1u << 14;

  std::uint32_t size() const { return size_; }
  void* get(std::uint32_t i) const { return chunks_[i / kChunk][i % kChunk]; }
  void set(std::uint32_t i, void* p) { chunks_[i / kChunk][i % kChunk] = p; }
  std::uint32_t push(void* p) {
    if (size_ % kChunk == 0) chunks_.push_back(std::make_unique<void*[]>(kChunk));
    set(size_, p);
    return size_++;
  }
  void clear() {
    chunks_.clear();
    size_ = 0;
  }

 private:
  std::vector<std::unique_ptr<void*[]>> chunks_;
  std::uint32_t size_ = 0;
};

struct MiIndex {
  MiChunkedTable nodes;     // handle -> node; entry 0 unused
  MiChunkedTable elements;  // slot -> element; entry 0 unused
  std::uint32_t liveNodes = 0;
  std::uint32_t liveElements = 0;
  std::int64_t holders = 0;
  // Adjacency over node handles; valid while built.
  bool built = false;
  std::vector<std::uint32_t> rowStart;
  std::vector<std::uint32_t> entries;

  void invalidate() {
    if (!built) return;
    built = false;
    std::vector<std::uint32_t>().swap(rowStart);
    std::vector<std::uint32_t>().swap(entries);
  }
  // Empties the tables once no node holds a handle and no element holds one.
  void resetWhenUnused() {
    if (liveNodes != 0 || holders != 0) return;
    invalidate();
    nodes.clear();
    elements.clear();
    liveElements = 0;
  }
  void build();
};

MiIndex& miIndex() {
  // Never destroyed: nodes and elements may outlive every static object.
  static MiIndex& index = *new MiIndex;
  return index;
}

void MiIndex::build() {
  const std::uint32_t handles = nodes.size();
  rowStart.assign(static_cast<std::size_t>(handles) + 1, 0);
  std::size_t total = 0;
  const std::uint32_t slots = elements.size();
  for (std::uint32_t s = 1; s < slots; ++s) {
    const auto* e = static_cast<const Element*>(elements.get(s));
    if (!e) continue;
    const std::uint32_t* h = e->nodeHandles();
    for (int i = 0, n = e->numNodes(); i < n; ++i) {
      if (h[i] == 0 || h[i] >= handles) continue;
      ++rowStart[h[i] + 1];
      ++total;
    }
  }
  for (std::uint32_t i = 0; i < handles; ++i) rowStart[i + 1] += rowStart[i];
  entries.resize(total);
  std::vector<std::uint32_t> fill(rowStart.begin(), rowStart.end() - 1);
  for (std::uint32_t s = 1; s < slots; ++s) {
    const auto* e = static_cast<const Element*>(elements.get(s));
    if (!e) continue;
    const std::uint32_t* h = e->nodeHandles();
    for (int i = 0, n = e->numNodes(); i < n; ++i) {
      if (h[i] == 0 || h[i] >= handles) continue;
      entries[fill[h[i]]++] = s;
    }
  }
  built = true;
}

}  // namespace

std::uint32_t nodeHandle(Node* n, std::uint32_t& held) {
  if (held != 0) return held;
  MiIndex& x = miIndex();
  if (x.nodes.size() == 0) x.nodes.push(nullptr);
  held = x.nodes.push(n);
  ++x.liveNodes;
  x.invalidate();
  return held;
}

Node* nodeAt(std::uint32_t handle) {
  MiIndex& x = miIndex();
  return handle != 0 && handle < x.nodes.size() ? static_cast<Node*>(x.nodes.get(handle)) : nullptr;
}

void dropNode(std::uint32_t handle) {
  MiIndex& x = miIndex();
  if (handle == 0 || handle >= x.nodes.size() || !x.nodes.get(handle)) return;
  x.nodes.set(handle, nullptr);
  --x.liveNodes;
  x.invalidate();
  x.resetWhenUnused();
}

std::uint32_t registerElement(Element* e) {
  MiIndex& x = miIndex();
  if (x.elements.size() == 0) x.elements.push(nullptr);
  ++x.liveElements;
  x.invalidate();
  return x.elements.push(e);
}

void unregisterElement(std::uint32_t slot) {
  MiIndex& x = miIndex();
  if (slot == 0 || slot >= x.elements.size() || !x.elements.get(slot)) return;
  x.elements.set(slot, nullptr);
  --x.liveElements;
  x.invalidate();
}

void countHandleHolder(int delta) {
  MiIndex& x = miIndex();
  x.holders += delta;
  if (delta < 0) x.resetWhenUnused();
}

void nodesChanged() { miIndex().invalidate(); }

ElementRow elementsOf(std::uint32_t nodeHandle) {
  MiIndex& x = miIndex();
  if (nodeHandle == 0 || nodeHandle >= x.nodes.size()) return {};
  if (!x.built) x.build();
  const std::uint32_t first = x.rowStart[nodeHandle];
  return {x.entries.data() + first, x.rowStart[nodeHandle + 1] - first};
}

Element* registeredElement(std::uint32_t slot) {
  MiIndex& x = miIndex();
  return slot != 0 && slot < x.elements.size() ? static_cast<Element*>(x.elements.get(slot)) : nullptr;
}

bool adjacencyBuilt() { return miIndex().built; }

namespace {

struct MiFramePairs {
  std::vector<std::pair<CoordFrame*, CoordFrame*>> pairs;
  std::unordered_map<CoordFrame*, std::unordered_map<CoordFrame*, std::uint32_t>> index;
  std::pair<CoordFrame*, CoordFrame*> last{nullptr, nullptr};
  std::uint32_t lastIndex = 0;
};

MiFramePairs& miFramePairs() {
  static MiFramePairs& pairs = *new MiFramePairs;
  return pairs;
}

}  // namespace

std::uint32_t framePair(CoordFrame* ref, CoordFrame* analy) {
  MiFramePairs& t = miFramePairs();
  if (!t.pairs.empty() && t.last.first == ref && t.last.second == analy) return t.lastIndex;
  auto& byAnaly = t.index[ref];
  auto [at, added] = byAnaly.try_emplace(analy, static_cast<std::uint32_t>(t.pairs.size()));
  if (added) t.pairs.emplace_back(ref, analy);
  t.last = {ref, analy};
  t.lastIndex = at->second;
  return at->second;
}

CoordFrame* refFrameOf(std::uint32_t pair) { return miFramePairs().pairs[pair].first; }

CoordFrame* analyFrameOf(std::uint32_t pair) { return miFramePairs().pairs[pair].second; }

std::uint32_t nodeHandlesInUse() { return miIndex().nodes.size(); }

std::uint32_t registrySlotsInUse() { return miIndex().elements.size(); }

}  // namespace modelindex

}  // namespace GTraC
