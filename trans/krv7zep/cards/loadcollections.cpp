/*
 * Gathers load contributions into one card per key, so that several LBCs acting on the same node
 * or element end up in a single card. Each add builds a key card, looks it up in a sorted set that
 * lives for the whole run, and either inserts it or merges into the held one. For temperatures and
 * displacements NaN marks an unset value; two contributions of priority 0 add up, and otherwise
 * the smaller nonzero priority wins. Writing leaves the sets filled until the matching clear is
 * called.
 */
#include "trans/krv7zep/cards/loadcollections.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "trans/krv7zep/cards/beistecard.h"
#include "trans/krv7zep/cards/bnbcdcard.h"
#include "trans/krv7zep/cards/bndisplcard.h"

namespace {

// Ordered by key, one card per key. A node-based tree keeps each insertion
// logarithmic in whatever order the entities arrive; the key members of a
// held card never change, so a found card may be updated in place.
template <class Card>
class LoadCardCollection {
 public:
  // Gives a pointer into the set, or null for an unknown key. It stays valid until clear, because
  // later insertions do not move the nodes of a tree.
  Card* find(const Card& key) {
    auto it = cards_.find(key);
    return it != cards_.end() ? const_cast<Card*>(&*it) : nullptr;
  }
  // The end hint makes keys that arrive in ascending order cheap to append; a wrong hint costs
  // time, not order. An equal key would leave the set unchanged, which is why the adds call find
  // first.
  void insert(const Card& card) { cards_.emplace_hint(cards_.end(), card); }
  void clear() { cards_.clear(); }
  int entries() const { return static_cast<int>(cards_.size()); }
  int writeAll(zepstream& out) const {
    for (const Card& c : cards_) c.write(out);
    return 0;
  }

 private:
  std::set<Card> cards_;
};

// Allocated on first use and never deleted, so the collection can still be reached while other
// static objects are being destroyed at exit.
LoadCardCollection<CZepBNDISPLCard>& bndisplCollection() {
  static LoadCardCollection<CZepBNDISPLCard>& c = *new LoadCardCollection<CZepBNDISPLCard>;
  return c;
}

LoadCardCollection<CZepBNBCDCard>& bnbcdCollection() {
  static LoadCardCollection<CZepBNBCDCard>& c = *new LoadCardCollection<CZepBNBCDCard>;
  return c;
}

LoadCardCollection<CZepBEISTECard>& beisteCollection() {
  static LoadCardCollection<CZepBEISTECard>& c = *new LoadCardCollection<CZepBEISTECard>;
  return c;
}

// Both unset keeps, an unset held value takes the new one, else the sum.
void beisteCombine(float& held, float value) {
  if (std::isnan(value)) return;
  if (std::isnan(held))
    held = value;
  else
    held += value;
}

int beisteAdd(int loadCase, int lbcId, int blocks, bool keepSets, int elementNumber, int nodeCount,
              const float values[], int priority) {
  CZepBEISTECard key(loadCase, elementNumber);
  CZepBEISTECard* held = beisteCollection().find(key);
  if (!held) {
    if (!keepSets) key.setSetCount(blocks);
    key.set(blocks * nodeCount, values, priority);
    key.addLbc(lbcId);
    beisteCollection().insert(key);
    return 0;
  }
  int c = held->priority();
  // A held priority of 0 is not replaced by any positive one. With 5 held, an incoming 2 replaces
  // the values it sets and the card becomes 2; a later 3 or 0 then changes no value.
  bool merge = priority == 0 && c == 0;
  bool replace = priority != 0 && priority < c;
  if (!merge && !replace) {
    // Only a recorded LBC is reported; this one is not recorded.
    CZepBEISTECard probe(*held);
    return probe.addLbc(lbcId) ? 1 : -1;
  }
  // The LBC is recorded before any value changes, so a repeated contribution of the same LBC
  // returns -1 and its temperatures are not summed twice.
  if (!held->addLbc(lbcId)) return -1;
  // The held card's list bounds the positions that can change.
  int n = std::min(blocks * nodeCount, held->numStored());
  for (int i = 0; i < n; ++i) {
    if (merge)
      beisteCombine(held->valueRef(i), values[i]);
    else if (!std::isnan(values[i]))
      held->valueRef(i) = values[i];
  }
  if (replace) held->setPriority(priority);
  if (!keepSets) held->setSetCount(blocks);
  return 1;
}

}  // namespace

// Handed out by reference so that code elsewhere can count its own adds; clearing a collection
// does not reset it.
long long& loadCollectionAdds() {
  static long long adds = 0;
  return adds;
}

int addBNBCD(int nodeNumber, int dofCount, const float codes[]) {
  ++loadCollectionAdds();
  CZepBNBCDCard key(nodeNumber);
  int n = std::clamp(dofCount, 0, 6);
  CZepBNBCDCard* held = bnbcdCollection().find(key);
  if (!held) {
    key.set(n, codes);
    bnbcdCollection().insert(key);
    return 0;
  }
  float merged[6];
  for (int i = 0; i < 6; ++i) merged[i] = static_cast<float>(held->code(i));
  // Codes are compared one by one: held 1 0 0 and incoming 0 1 0 give 1 1 0. Positions from n on
  // keep the held code.
  for (int i = 0; i < n; ++i)
    if (merged[i] < codes[i]) merged[i] = codes[i];
  held->set(std::min(held->codeCount(), n), merged);
  return 1;
}

int writeAllBNBCD(zepstream& out) { return bnbcdCollection().writeAll(out); }

void clearBNBCD() { bnbcdCollection().clear(); }

int numBNBCD() { return bnbcdCollection().entries(); }

int addBEISTE(int loadCase, int lbcId, int blocks, int elementNumber, int nodeCount, const float values[],
              int priority) {
  ++loadCollectionAdds();
  return beisteAdd(loadCase, lbcId, blocks, false, elementNumber, nodeCount, values, priority);
}

int addBEISTEForElement(int loadCase, int lbcId, int elementNumber, int nodeCount, const float values[], int priority) {
  ++loadCollectionAdds();
  return beisteAdd(loadCase, lbcId, 1, true, elementNumber, nodeCount, values, priority);
}

int writeAllBEISTE(zepstream& out) { return beisteCollection().writeAll(out); }

void clearBEISTE() { beisteCollection().clear(); }

int numBEISTE() { return beisteCollection().entries(); }

int addBNDISPL(int loadCase, int nodeNumber, int count, const float components[], int priority) {
  ++loadCollectionAdds();
  CZepBNDISPLCard key(loadCase, nodeNumber);
  CZepBNDISPLCard* held = bndisplCollection().find(key);
  if (!held) {
    key.set(count, components, priority);
    bndisplCollection().insert(key);
    return 0;
  }
  // At most six components are read from the caller's array; a count of zero or less changes none.
  const int n = count < 6 ? count : 6;
  float merged[6];
  for (int i = 0; i < 6; ++i) merged[i] = held->component(i);
  const int c = held->priority();
  // Held 0.5 and incoming 0.25 give 0.75, while an unset held component becomes 0.25.
  if (priority == 0 && c == 0) {
    for (int i = 0; i < n; ++i) beisteCombine(merged[i], components[i]);
  } else if (priority != 0 && priority < c) {
    for (int i = 0; i < n; ++i)
      if (!std::isnan(components[i])) merged[i] = components[i];
  } else {
    return 1;
  }
  // The held card keeps its count; its components and priority change.
  held->set(held->valueCount(), merged, priority == 0 ? c : priority);
  return 1;
}

int writeAllBNDISPL(zepstream& out) { return bndisplCollection().writeAll(out); }

void clearBNDISPL() { bndisplCollection().clear(); }

int numBNDISPL() { return bndisplCollection().entries(); }
