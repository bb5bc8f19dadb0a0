// What a reverse run says of cards that name what no card defines, or define an element twice:
// each with the ids and the deck lines of the cards.
#pragma once

#include <string>
#include <vector>

class CZepFEM;

// Cards of one keyword whose field (0-based, on the card's first line) holds one of the values.
struct ZepCardQuery {
  const char* keyword;  // eight characters, blank-padded
  int field;
  std::vector<int> values;
};

// A card a query found: its first line in the deck and the value of its first field.
struct ZepFoundCard {
  int line;
  int first;
};

// The cards each query finds, for each of its values in order: one pass over the deck, its lines
// numbered as the reading numbers them.
std::vector<std::vector<std::vector<ZepFoundCard>>> zepFindCards(const char* deckName,
                                                                 const std::vector<ZepCardQuery>& queries);

// Warns of each BNBCD card on a node that no card defines and of each material that element cards
// name and no material card defines, naming the ids and the deck lines (.err and standard output).
void zepWarnUndefinedReferences(const char* deckName, CZepFEM& model);

// Nodes that element cards name and no GCOORD card defines: each is named with the deck's node
// number, its elements and the lines of their cards in an error line (.err and standard output).
// The number of such nodes.
int zepReportUndefinedNodes(const char* deckName, CZepFEM& model);

// Node numbers that GNODE cards give to more than one node (once processNodes has numbered the
// nodes): each is named with the lines of its cards in an error line (.err and standard output).
// The number of such node numbers.
int zepReportNodeNumbersGivenTwice(const char* deckName, CZepFEM& model);

// Elements that more than one GELMNT1 card defines (the same internal or external number): each
// is named with the lines of its cards in an error line (.err and standard output). The number
// of such elements.
int zepReportDuplicateElements(const char* deckName, CZepFEM& model);
