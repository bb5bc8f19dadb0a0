/*
 * Turns the reader's findings about bad references into messages that point at deck lines. Each
 * report first gathers the offending numbers from the model and returns early when there are none,
 * so a sound deck is not read again. Otherwise it hands those numbers to one search pass over the
 * deck and builds its sentences from the cards found, matching them to the numbers by position.
 * Messages go to the error stream and to standard output; the reports that return an int give the
 * count of faulty numbers, 0 meaning none.
 */
#include "trans/krv7zep/main/deckrefs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <unordered_map>
#include <utility>

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/zepcard.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

// "<one> 12", "<many> 8 and 10", "<many> 3, 5 and 9" of the cards' lines (`first`: their first
// fields); at most ten named.
std::string deckrefsList(const std::vector<ZepFoundCard>& cards, const char* one, const char* many,
                         bool first = false) {
  // Keeps the sentence whole when the deck pass located no card for the number.
  if (cards.empty()) return std::string(many) + " not found";
  std::string text = cards.size() == 1 ? one : many;
  for (std::size_t i = 0; i < cards.size() && i < 10; ++i) {
    if (i > 0) text += i + 1 == cards.size() ? " and " : ", ";
    text += std::to_string(first ? cards[i].first : cards[i].line);
  }
  if (cards.size() > 10) text += ", ...";
  return text;
}

std::string deckrefsLines(const std::vector<ZepFoundCard>& cards) { return deckrefsList(cards, "line ", "lines "); }

void deckrefsSay(const std::string& text) {
  // The echo setting is 0 for this one message and then put back as the caller had it; standard
  // output gets its copy from the explicit write below.
  const int echo = errorStream.echo();
  errorStream.setEcho(0);
  errorStream << text << std::endl;
  errorStream.setEcho(echo);
  std::cout << text << std::endl;
}

// The values in ascending order without repeats.
std::vector<int> deckrefsUnique(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  // std::unique drops only equal neighbours, so the sort has to come first.
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

// The values held more than once, ascending; linear when they come ascending.
std::vector<int> deckrefsRepeated(std::vector<int> values) {
  // Looks for a neighbouring pair that does not rise. None means strictly ascending values, which
  // cannot repeat, so the sort is skipped.
  if (std::adjacent_find(values.begin(), values.end(), [](int a, int b) { return a >= b; }) == values.end()) return {};
  std::sort(values.begin(), values.end());
  std::vector<int> repeated;
  // After the sort, 4, 4, 4, 7 gives just one 4: the second 4 is pushed, and the third is skipped
  // because it already ends the result.
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i] == values[i - 1] && (repeated.empty() || repeated.back() != values[i])) repeated.push_back(values[i]);
  return repeated;
}

}  // namespace

std::vector<std::vector<std::vector<ZepFoundCard>>> zepFindCards(const char* deckName,
                                                                 const std::vector<ZepCardQuery>& queries) {
  // Indexed by query, then by the position of the value in that query, then by card in deck order.
  // A value that no card holds keeps an empty list, so callers may index without checking.
  std::vector<std::vector<std::vector<ZepFoundCard>>> found(queries.size());
  // Per keyword, the queries on it; per query, each value's place.
  std::unordered_map<std::uint64_t, std::vector<std::size_t>> byKeyword;
  std::vector<std::unordered_map<int, std::size_t>> places(queries.size());
  int widest = 0;
  for (std::size_t q = 0; q < queries.size(); ++q) {
    found[q].resize(queries[q].values.size());
    // emplace keeps the first place of a repeated value, so the list of a later copy would stay
    // empty.
    for (std::size_t v = 0; v < queries[q].values.size(); ++v) places[q].emplace(queries[q].values[v], v);
    const char* keyword = queries[q].keyword;
    byKeyword[CZepCursor::keywordKey(keyword, std::char_traits<char>::length(keyword))].push_back(q);
    // Fields to read per card: the highest field number asked for, plus one. Queries on fields 0
    // and 1 read two.
    widest = std::max(widest, queries[q].field + 1);
  }
  if (queries.empty()) return found;
  // The value of a field, as a card's integer.
  const auto whole = [](float value, int& out) {
    // NaN, infinity and magnitudes above 2.0e9 are refused, so the rounded value always fits an
    // int.
    if (!std::isfinite(value) || std::fabs(value) > 2.0e9f) return false;
    out = static_cast<int>(std::lround(value));
    return true;
  };
  CZepCursor cursor(deckName, 8);
  cursor.setDeckName(deckName);
  std::vector<float> fields(static_cast<std::size_t>(widest));
  for (cursor.nextCard(); cursor.good(); cursor.nextCard()) {
    const auto on = byKeyword.find(cursor.keywordKey());
    if (on == byKeyword.end()) continue;
    // Taken before the fields are read, so that it is the line on which the card starts.
    const int line = cursor.lineNumber();
    zepSkipLead(cursor);
    // Reads as many fields as the widest query needs, whichever keyword matched, so the index of
    // each query below stays in range.
    for (float& f : fields) f = zepReadReal(cursor);
    cursor.setWidth(8);
    int first = 0;
    (void)whole(fields[0], first);
    // Several queries may share a keyword, and one card can then be recorded for more than one of
    // them.
    for (std::size_t q : on->second) {
      int value = 0;
      if (!whole(fields[static_cast<std::size_t>(queries[q].field)], value)) continue;
      const auto at = places[q].find(value);
      if (at != places[q].end()) found[q][at->second].push_back(ZepFoundCard{line, first});
    }
  }
  return found;
}

void zepWarnUndefinedReferences(const char* deckName, CZepFEM& model) {
  const std::vector<int> nodes = deckrefsUnique(model.undefinedBcNodes());
  std::vector<int> materials;
  DbObjectStoreIterator<GTraC::Material> it(model.materials());
  while (GTraC::Material* m = it())
    if (m->incomplete()) materials.push_back(m->id());
  const std::vector<int> refElements = deckrefsUnique(model.undefinedRefElements());
  std::vector<int> oriented;
  for (const std::pair<int, int>& o : model.undefinedOrientations()) oriented.push_back(o.first);
  oriented = deckrefsUnique(std::move(oriented));
  if (nodes.empty() && materials.empty() && refElements.empty() && oriented.empty()) return;
  // The order of the queries fixes the indexes used below: 0 for nodes, 1 for materials, 2 for
  // element references, 3 for orientations.
  const std::vector<std::vector<std::vector<ZepFoundCard>>> lines = zepFindCards(
      deckName,
      {{"BNBCD   ", 0, nodes}, {"GELREF1 ", 1, materials}, {"GELREF1 ", 0, refElements}, {"MTRSOL  ", 0, oriented}});
  for (std::size_t i = 0; i < refElements.size(); ++i)
    deckrefsSay("WARNING - The GELREF1 card of " + deckrefsLines(lines[2][i]) + " of " + deckName + " names element " +
                std::to_string(refElements[i]) +
                ", which no card defines: its material and property set are not stored.");
  // Walks the recorded pairs rather than the unique element numbers, because the missing frame can
  // differ between cards. Two cards on the same element give two warnings, each listing the lines
  // of both.
  for (const std::pair<int, int>& o : model.undefinedOrientations()) {
    // The search always hits, since oriented was built from these same pairs and is sorted.
    const std::size_t i =
        static_cast<std::size_t>(std::lower_bound(oriented.begin(), oriented.end(), o.first) - oriented.begin());
    // If the element exists, the frame must be what is missing. If it does not, the element is
    // named, whether or not the frame exists.
    const bool elementDefined = model.elements().find(o.first) != nullptr;
    deckrefsSay("WARNING - The MTRSOL card of " + deckrefsLines(lines[3][i]) + " of " + deckName + " names " +
                (elementDefined ? "frame " + std::to_string(o.second) : "element " + std::to_string(o.first)) +
                ", which no card defines: the material orientation of element " + std::to_string(o.first) +
                " is not stored.");
  }
  for (std::size_t i = 0; i < nodes.size(); ++i)
    deckrefsSay("WARNING - The BNBCD card of " + deckrefsLines(lines[0][i]) + " of " + deckName + " names node " +
                std::to_string(nodes[i]) + ", which no card defines: the boundary condition is not stored.");
  for (std::size_t i = 0; i < materials.size(); ++i) {
    // The cards' elements that found no property set (a shell looks its set up by a material
    // that the material cards make): they keep neither material nor thickness.
    std::vector<ZepFoundCard> setless;
    for (const ZepFoundCard& card : lines[1][i]) {
      // Null for an element that no card defines; such elements have their own warning above.
      const GTraC::Element* e = model.elements().find(card.first);
      if (e && !e->propertySet()) setless.push_back(card);
    }
    std::string stored = "its elements are stored without a material model";
    if (!setless.empty())
      stored += std::string("; ") + deckrefsList(setless, "element ", "elements ", true) +
                (setless.size() == 1 ? " is" : " are") + " stored without a property set";
    deckrefsSay("WARNING - Material " + std::to_string(materials[i]) +
                ", which no material card defines, is named by the GELREF1 card" +
                (lines[1][i].size() == 1 ? " of " : "s of ") + deckrefsLines(lines[1][i]) + " of " + deckName + " (" +
                deckrefsList(lines[1][i], "element ", "elements ", true) + "): " + stored + ".");
  }
}

int zepReportDuplicateElements(const char* deckName, CZepFEM& model) {
  {
    // Numbers that rise from element to element repeat none: nothing is gathered.
    bool rising = true;
    // Starts below any int, so that the first number always counts as rising.
    long long lastInternal = LLONG_MIN, lastExternal = LLONG_MIN;
    DbObjectStoreIterator<GTraC::Element> it(model.elements());
    while (GTraC::Element* e = it()) {
      if (e->id() <= lastInternal) rising = false;
      lastInternal = e->id();
      if (e->externalNumber() > 0) {
        if (e->externalNumber() <= lastExternal) rising = false;
        lastExternal = e->externalNumber();
      }
      if (!rising) break;
    }
    // Ids 1, 2, 3 end here. Ids 1, 3, 2 go on to the full check, which finds no repeat and also
    // returns 0.
    if (rising) return 0;
  }
  std::vector<int> internal, external;
  DbObjectStoreIterator<GTraC::Element> it(model.elements());
  while (GTraC::Element* e = it()) {
    internal.push_back(e->id());
    // Elements that no GELMNT1 card numbers (0 or below) are numbered by the run.
    if (e->externalNumber() > 0) external.push_back(e->externalNumber());
  }
  const std::vector<int> twiceInternal = deckrefsRepeated(std::move(internal));
  const std::vector<int> twiceExternal = deckrefsRepeated(std::move(external));
  if (twiceInternal.empty() && twiceExternal.empty()) return 0;
  // The internal number is field 1 of the card and the external number field 0, so lines[0]
  // belongs to twiceInternal and lines[1] to twiceExternal.
  const std::vector<std::vector<std::vector<ZepFoundCard>>> lines =
      zepFindCards(deckName, {{"GELMNT1 ", 1, twiceInternal}, {"GELMNT1 ", 0, twiceExternal}});
  for (std::size_t i = 0; i < twiceExternal.size(); ++i)
    deckrefsSay("ERROR - Attempt to overwrite elements in database. Element " + std::to_string(twiceExternal[i]) +
                " is defined by the GELMNT1 cards of " + deckrefsLines(lines[1][i]) + " of " + deckName + ".");
  for (std::size_t i = 0; i < twiceInternal.size(); ++i)
    deckrefsSay("ERROR - Attempt to overwrite elements in database. Internal element number " +
                std::to_string(twiceInternal[i]) + " is given by the GELMNT1 cards of " + deckrefsLines(lines[0][i]) +
                " of " + deckName + ".");
  // Counts numbers, not elements: two cards sharing both internal number 5 and external number 12
  // add 2.
  return static_cast<int>(twiceInternal.size() + twiceExternal.size());
}

int zepReportUndefinedNodes(const char* deckName, CZepFEM& model) {
  std::vector<int> nodes;
  {
    DbObjectStoreIterator<GTraC::Node> it(model.nodes());
    while (GTraC::Node* n = it())
      if (n->incomplete()) nodes.push_back(n->id());
  }
  if (nodes.empty()) return 0;
  nodes = deckrefsUnique(std::move(nodes));
  // Per node, the first elements that name it (ten are named).
  std::unordered_map<int, std::size_t> place;
  for (std::size_t i = 0; i < nodes.size(); ++i) place.emplace(nodes[i], i);
  std::vector<std::vector<int>> users(nodes.size());
  std::vector<int> named;
  DbObjectStoreIterator<GTraC::Element> it(model.elements());
  while (GTraC::Element* e = it()) {
    for (int k = 0; k < e->numNodes(); ++k) {
      const GTraC::Node* n = e->node(k);
      if (!n || !n->incomplete()) continue;
      // at() relies on each incomplete node held by an element being in the node store, from which
      // place was filled; it would throw otherwise.
      std::vector<int>& u = users[place.at(n->id())];
      // Up to eleven elements are kept, one more than is printed, so that the list can tell that
      // there are more. Comparing with the last entry drops an element that names the node twice,
      // as its nodes are visited in a row.
      if (u.size() <= 10 && (u.empty() || u.back() != e->id())) {
        u.push_back(e->id());
        named.push_back(e->id());
      }
    }
  }
  named = deckrefsUnique(std::move(named));
  // The search is by element, on the internal number in field 1, because users holds element ids.
  const std::vector<std::vector<std::vector<ZepFoundCard>>> lines = zepFindCards(deckName, {{"GELMNT1 ", 1, named}});
  std::unordered_map<int, std::size_t> namedPlace;
  for (std::size_t i = 0; i < named.size(); ++i) namedPlace.emplace(named[i], i);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    std::vector<ZepFoundCard> cards;
    // Each card is rebuilt with the internal element number, since the search returns field 0, the
    // external number, as its first value.
    for (int element : users[i])
      for (const ZepFoundCard& card : lines[0][namedPlace.at(element)])
        cards.push_back(ZepFoundCard{card.line, element});
    std::string text =
        "ERROR - Node " + std::to_string(nodes[i]) + ", which no GCOORD card of " + deckName + " defines, ";
    // Reached when no element names the node, or when no card was found for those that do.
    if (cards.empty())
      text += "is named by a card of the deck: nothing of the deck is stored.";
    else
      text += std::string("is named by the GELMNT1 card") + (cards.size() == 1 ? " of " : "s of ") +
              deckrefsLines(cards) + " (" + deckrefsList(cards, "element ", "elements ", true) +
              "): nothing of the deck is stored.";
    deckrefsSay(text);
  }
  return static_cast<int>(nodes.size());
}

int zepReportNodeNumbersGivenTwice(const char* deckName, CZepFEM& model) {
  const std::vector<int>& twice = model.nodeNumbersGivenTwice();
  if (twice.empty()) return 0;
  // Keeps the order of twice, so lines[0][i] holds the cards of twice[i].
  const std::vector<std::vector<std::vector<ZepFoundCard>>> lines = zepFindCards(deckName, {{"GNODE   ", 0, twice}});
  for (std::size_t i = 0; i < twice.size(); ++i)
    deckrefsSay("ERROR - Node number " + std::to_string(twice[i]) +
                " is given to more than one node by the GNODE cards of " + deckrefsLines(lines[0][i]) + " of " +
                deckName + ": nothing of the deck is stored.");
  return static_cast<int>(twice.size());
}
