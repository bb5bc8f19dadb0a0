// GNODE: external number and degree-of-freedom count of a node.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepGNODECard final : public TArenaCard<CZepGNODECard, CZepCard> {
 public:
  static const char* const kKeyword;

  int read(CZepCursor& cursor) override;
  // Changes a reader node made by GCOORD; never creates a node.
  int store(CZepFEM& model) override;
  bool preProcesses() const override { return false; }
  RWCString keyword() const override;
  int id() const override;
  // Kept as records: the external and node numbers (counting) and the dof count.
  const CCardRecordFormat* recordFormat() const override;
  void saveRecord(CCardRecord& record) const override;
  void loadRecord(const CCardRecord& record) override;

  float externalNumber() const { return externalNumber_; }
  float nodeNumber() const { return nodeNumber_; }
  float numDofs() const { return numDofs_; }

 private:
  float externalNumber_ = 0.0f;
  float nodeNumber_ = 0.0f;
  float numDofs_ = 0.0f;
};
