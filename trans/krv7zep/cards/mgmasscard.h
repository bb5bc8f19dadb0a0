// MGMASS: symmetric mass matrix of up to six degrees of freedom, by
// material number; also the matrix layout shared with MGSPRNG and MGDAMP.
#pragma once

#include "trans/krv7zep/cards/zepcard.h"

class CZepBNMASSCard;

// The fields of an MGMASS, MGSPRNG or MGDAMP card.
struct CZepMatrixFields {
  static constexpr int kOrder = 6;
  float materialNumber = 0.0f;
  float order = 0.0f;
  float term[kOrder][kOrder] = {};  // term[r-1][c-1] = (r, c)

  // Material number, order and the lower triangle column by column, two
  // terms on the card line and four on each continuation line. Terms past
  // the sixth row or column are read and dropped.
  // Answers 0, or the read error of a field or an order the lines do not
  // hold, reported under the card's keyword.
  int read(CZepCursor& cursor, const char* keyword);
  // A new property set of the given id and type codes holding the lower
  // triangle row by row in words 4002 on, named "<name>.<id>", with the
  // elements of the material number and word 21 from the first one's
  // transformation number; inserted into the model.
  void store(CZepFEM& model, int setId, const int codes[7], const char* name) const;
  // The order as used: 0 to 6.
  int usedOrder() const;
};

class CZepMGMASSCard : public CZepCard {
 public:
  static const char* const kKeyword;

  CZepCard* clone() const override;
  int read(CZepCursor& cursor) override;
  // Nothing while the card is neither read nor filled.
  int store(CZepFEM& model) override;
  RWCString keyword() const override;
  int id() const override;

  // The diagonal matrix of order six of a BNMASS card's masses.
  int setFromMass(const CZepBNMASSCard& mass, CZepFEM& model);

  const CZepMatrixFields& matrix() const { return matrix_; }
  int readComplete() const { return readComplete_; }

 private:
  CZepMatrixFields matrix_;
  int readComplete_ = 1;
};
