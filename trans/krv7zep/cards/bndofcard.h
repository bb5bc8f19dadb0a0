// BNDOF: transformation of a node's degrees of freedom.
#pragma once

#include "trans/krv7zep/cards/linedcard.h"
#include "trans/krv7zep/cards/zepcard.h"

class CZepBNDOFCard : public CZepLinedCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  // Warns when the rotational transformation differs from the first.
  int read(CZepCursor& cursor) override;
  // Gives the node (created at the origin when no card defined it) the
  // transformation as its analysis frame; -1 with a warning when no frame
  // has that number.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  const CZepCardFields& fields() const { return fields_; }

 private:
  CZepCardFields fields_;
};
