#include "trans/krv7zep/main/reversemodel.h"

#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/cards/zepnode.h"
#include "trans/krv7zep/main/deckrefs.h"
#include "trans/krv7zep/main/zepdeck.h"
#include "trans/krv7zep/deckmodel/zepfem.h"

namespace {

// Deletes every object of the store, each as the class it was made as, and leaves the store empty,
// its room given back. The walk reads only the store's entries, never a deleted object, so no list
// of the objects is made.
template <class T>
void reversemodelDeleteAll(DbObjectStore<T>& store) {
  DbObjectStoreIterator<T> it(store);
  while (T* o = it()) zepDelete(o);
  store.resize(0);
}

// The driver's view of the reverse-translation model.
class ZepReverseModel : public CZepReverseModel {
 public:
  void setJobName(const char* name) override { fem_.setJobName(name); }
  void read(CZepDeck& deck, CZepCursor& cursor) override { deck.read(cursor, fem_); }
  void preProcess(CZepDeck& deck) override { deck.preProcess(fem_); }
  void store(CZepDeck& deck) override { deck.storeAndRelease(fem_); }
  void postProcess(CZepDeck& deck) override { deck.postProcess(fem_); }
  void warnUndefinedReferences(const char* deckName) override { zepWarnUndefinedReferences(deckName, fem_); }
  int reportDuplicateElements(const char* deckName) override { return zepReportDuplicateElements(deckName, fem_); }
  int reportUndefinedNodes(const char* deckName) override { return zepReportUndefinedNodes(deckName, fem_); }
  void transferFieldPoints() override { fieldStore().transferFieldPoints(); }
  void processPropertySets() override { fem_.processPropertySets(); }
  void processPropertyAngles() override { fem_.processPropertyAngles(); }
  void processLbcs() override { fem_.processLbcs(); }
  void processNodes() override { fem_.processNodes(); }
  int reportNodeNumbersGivenTwice(const char* deckName) override {
    return zepReportNodeNumbersGivenTwice(deckName, fem_);
  }
  void processElements() override { fem_.processElements(); }
  void insertIntoDatabase() override { fem_.insertIntoDatabase(); }
  void updateGroups() override { fem_.updateGroups(); }
  void insertMpcs() override { fem_.insertMpcs(); }
  void createJob() override { fem_.createJob(); }
  void addClientData() override { fem_.addClientData(); }
  void releaseCardRecords() override { fem_.releaseCardRecords(); }
  void releaseNodesAndElements() override {
    reversemodelDeleteAll(fem_.elements());
    reversemodelDeleteAll(fem_.nodes());
  }

 private:
  CZepFEM fem_;
};

}  // namespace

std::unique_ptr<CZepReverseModel> zepNewReverseModel() { return std::make_unique<ZepReverseModel>(); }
