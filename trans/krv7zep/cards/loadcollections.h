// Process-wide collections of the keyed load cards of the forward writer:
// BNDISPL per load case and node, BNBCD per node, BEISTE per load case and element. Contributions to a held
// card are merged; the cards are written sorted by key.
#pragma once

class zepstream;

// Calls of the add operations of the collections (BNBCD, BEISTE, BNDISPL, and BNACCLO of the
// writer) since the run started, whether a call made a card or changed a held one.
long long& loadCollectionAdds();

// Prescribed displacements per load case and node: contributions without
// priority add up component by component (an unset component takes the
// other's value); one with a priority replaces the components it sets when
// the held card has a larger priority number. 0 when a card was added, 1
// when one was held.
int addBNDISPL(int loadCase, int nodeNumber, int count, const float components[], int priority);
int writeAllBNDISPL(zepstream& out);
void clearBNDISPL();
int numBNDISPL();

// Merges fix codes into the node's card (the larger code wins, the smaller
// count stays): 1 when a card was held, 0 when one was added.
int addBNBCD(int nodeNumber, int dofCount, const float codes[]);
int writeAllBNBCD(zepstream& out);
void clearBNBCD();
int numBNBCD();

// Temperatures of one element: blocks sets of nodeCount values each. 0 new
// card, 1 a card was held, -1 the LBC had contributed to it already.
int addBEISTE(int loadCase, int lbcId, int blocks, int elementNumber, int nodeCount, const float values[],
              int priority);
int addBEISTEForElement(int loadCase, int lbcId, int elementNumber, int nodeCount, const float values[], int priority);
int writeAllBEISTE(zepstream& out);
void clearBEISTE();
int numBEISTE();
