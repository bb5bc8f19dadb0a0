// GCOORD: node coordinates; creates the model's nodes.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGCOORDCard final : public TArenaCard<CZepGCOORDCard, CZepCard> {
 public:
  static const char* const kKeyword;

  int read(CZepCursor& cursor) override;
  // Moves the node of that number or creates it as a reader node.
  int store(CZepFEM& model) override;
  bool preProcesses() const override { return false; }
  RWCString keyword() const override;
  int id() const override;
  // Kept as records: the node number (counting), then x, y, z.
  const CCardRecordFormat* recordFormat() const override;
  void saveRecord(CCardRecord& record) const override;
  void loadRecord(const CCardRecord& record) override;

  float nodeNumber() const { return nodeNumber_; }
  float x() const { return x_; }
  float y() const { return y_; }
  float z() const { return z_; }

 private:
  float nodeNumber_ = 0.0f;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float z_ = 0.0f;
};
