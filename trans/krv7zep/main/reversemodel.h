// The reverse-translation model as the reverse driver runs it: the deck's
// passes into the model and the model's database steps, in driver order.
#pragma once

#include <memory>

class CZepCursor;
class CZepDeck;

class CZepReverseModel {
 public:
  virtual ~CZepReverseModel() = default;

  virtual void setJobName(const char* name) = 0;
  // The deck read from the cursor into this model.
  virtual void read(CZepDeck& deck, CZepCursor& cursor) = 0;
  virtual void preProcess(CZepDeck& deck) = 0;
  // Stores the cards, deleting those that the post-process pass does not need.
  virtual void store(CZepDeck& deck) = 0;
  virtual void postProcess(CZepDeck& deck) = 0;
  // Warns of cards that name a node or material that no card defines, naming them and their lines
  // in the deck `deckName`.
  virtual void warnUndefinedReferences(const char* deckName) = 0;
  // Reports nodes that elements name and no card defines; their count.
  virtual int reportUndefinedNodes(const char* deckName) = 0;
  // Reports elements that more than one card defines; their count.
  virtual int reportDuplicateElements(const char* deckName) = 0;
  // Moves every field's point records into its value arrays.
  virtual void transferFieldPoints() = 0;
  virtual void processPropertySets() = 0;
  virtual void processPropertyAngles() = 0;
  virtual void processLbcs() = 0;
  virtual void processNodes() = 0;
  // Reports node numbers that GNODE cards give to more than one node, once the nodes are
  // numbered; their count.
  virtual int reportNodeNumbersGivenTwice(const char* deckName) = 0;
  virtual void processElements() = 0;
  virtual void insertIntoDatabase() = 0;
  virtual void updateGroups() = 0;
  virtual void insertMpcs() = 0;
  virtual void createJob() = 0;
  virtual void addClientData() = 0;
  // Deletes the model's nodes and elements and empties their stores: once the database holds
  // them, the memory is free for the commit.
  // Deletes the records that only the cards read, once the deck's cards are gone.
  virtual void releaseCardRecords() = 0;
  virtual void releaseNodesAndElements() = 0;
};

// A new reverse-translation model over the process-wide stores.
std::unique_ptr<CZepReverseModel> zepNewReverseModel();
