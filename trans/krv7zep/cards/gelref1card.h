// GELREF1: element reference; puts an element into a property set and
// records its pins, eccentricities, transformation and thicknesses.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class PropertySet;

class CZepGELREF1Card final : public TArenaCard<CZepGELREF1Card, CZepCard> {
 public:
  static const char* const kKeyword;
  static constexpr int kMaxValues = 80;
  static constexpr int kMaxGeono = 8;
  static constexpr int kMaxEcc = 4;
  static constexpr int kMaxFix = 2;

  int read(CZepCursor& cursor) override;
  // Records the thickness and material associations of the element.
  int preProcess(CZepFEM& model) override;
  // 0, or -1 when it stops early.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;
  // Kept as records: the element number (counting), material, the four options and
  // the node-wise lists' state, then lists read with an option of -1.
  const CCardRecordFormat* recordFormat() const override;
  void saveRecord(CCardRecord& record) const override;
  void loadRecord(const CCardRecord& record) override;

  // A card for a point-mass element: the element number and the set number
  // (as material number), all options 0.
  int setFromMass(int elementNumber, int propertySetNumber);

  // Dimensionality (0 point, 1 line, 2 surface, 3 solid) and formulation of
  // a file element type.
  static void elementClass(int elementType, int& dimensionality, int& formulation);
  // Class of a property set by its condensation option: 0 point, 1 beam,
  // 2 shell, 3 solid.
  static int propertyClass(int condensationOption);

  CZepGELREF1Card() = default;
  CZepGELREF1Card(const CZepGELREF1Card& other);
  CZepGELREF1Card& operator=(const CZepGELREF1Card& other);
  ~CZepGELREF1Card() override;

  float elementNumber() const { return elementNumber_; }
  float materialNumber() const { return materialNumber_; }
  float geonoOption() const { return geonoOption_; }
  float fixationOption() const { return fixationOption_; }
  float eccentricityOption() const { return eccentricityOption_; }
  float transformationOption() const { return transformationOption_; }
  // 0-based list entries: the node-wise values of an option of -1, an option above 0 spread
  // (GEONO: first entry; eccentricity: all four; fixation: both), else 0.
  float geono(int i) const;
  float eccentricity(int i) const;
  float fixation(int i) const;
  int nodeCount() const { return lists_->nodeCount; }
  int readComplete() const { return lists_->readComplete; }

 private:
  // The node-wise lists with their node count and the read-complete flag. A card read with an
  // option of -1 owns its own; any other card refers to one of two shared states without lists,
  // read or not.
  struct Lists {
    float geono[kMaxGeono] = {};
    float ecc[kMaxEcc] = {};
    float fix[kMaxFix] = {};
    int nodeCount = 0;
    int readComplete = 1;
  };
  static const Lists kUnread;
  static const Lists kRead;

  bool ownsLists() const { return lists_ != &kUnread && lists_ != &kRead; }
  // Ends owned lists and refers to the shared state of that read-complete flag.
  void dropLists(int readComplete);

  // Exchanges the card's own fields (not those of its bases) with other's.
  void swapWith(CZepGELREF1Card& other) noexcept;
  void giveThickness(CZepFEM& model, PropertySet* set, int elementType, int& status);

  float elementNumber_ = 0.0f;
  float materialNumber_ = 0.0f;
  float geonoOption_ = 0.0f;
  float fixationOption_ = 0.0f;
  float eccentricityOption_ = 0.0f;
  float transformationOption_ = 0.0f;
  const Lists* lists_ = &kUnread;  // owned when ownsLists()
};

// The property set of an id for an element of a material and formulation,
// and whether the set carries them (see the reverse model's rules). For id 0
// or -1 the sets of the material are searched; with a dimensionality (1 to
// 3) only the material's sets of that property class, so that a shell never
// takes the set of a solid of the same material.
PropertySet* zepLookupPropertySet(bool& carries, int id, int materialNumber, int formulation, int dimensionality = 0);
