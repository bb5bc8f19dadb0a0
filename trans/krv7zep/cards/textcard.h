// TEXT: free text whose meaning depends on its type: job text with
// load-case names (1, 2), material names (5), property-set names (6), an
// MPC declaration for the following BLDEP cards (12), a material frame (16).
#pragma once

#include <array>
#include <vector>

#include "trans/krv7zep/cards/zepcard.h"

class CZepCardCheck;

class CZepTEXTCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Type 12: declares the MPC in the model for the BLDEP cards read after this card.
  void handOn(CZepFEM& model) override;
  bool handsOn() const override { return true; }
  // Type 6: marks the subtype as a geometry number named by text.
  int preProcess(CZepFEM& model) override;
  int store(CZepFEM& model) override;
  // Type 16: makes the frame and orients the element's property set.
  int postProcess(CZepFEM& model) override;
  bool postProcesses() const override { return true; }
  RWCString keyword() const override;
  int id() const override;

  float type() const { return type_; }
  float subtype() const { return subtype_; }
  float numRecords() const { return numRecords_; }
  float charsPerRecord() const { return charsPerRecord_; }
  int numRecordsRead() const { return static_cast<int>(texts_.size()); }
  // Record i (0-based): its text, load-case name and load-case number.
  const RWCString& text(int i) const { return texts_.at(static_cast<size_t>(i)); }
  const RWCString& name(int i) const { return names_.at(static_cast<size_t>(i)); }
  int number(int i) const { return numbers_.at(static_cast<size_t>(i)); }

  // Type 16 values.
  float frameElement() const { return frameElement_; }
  int frameType() const { return frameType_; }

 private:
  void readGeneric(CZepCursor& cursor, CZepCardCheck& check);
  void readMpcDeclaration(CZepCursor& cursor, CZepCardCheck& check);
  void readMaterialFrame(CZepCursor& cursor, CZepCardCheck& check);

  float type_ = 0.0f;
  float subtype_ = 0.0f;
  float numRecords_ = 0.0f;
  float charsPerRecord_ = 0.0f;
  std::vector<RWCString> texts_;
  std::vector<RWCString> names_;
  std::vector<int> numbers_;

  // Type 12: header values h1..h5 (h1 the subtype) and the terms read.
  int mpcHeader_[5] = {0, 0, 0, 0, 0};
  std::vector<std::array<int, 3>> mpcTerms_;

  float frameElement_ = 0.0f;
  RWCString frameName_;
  int frameType_ = 0;
  float reference_[3] = {0.0f, 0.0f, 0.0f};
  float origin_[3] = {0.0f, 0.0f, 0.0f};
  float axes_[9] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
