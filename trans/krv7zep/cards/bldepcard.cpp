#include "trans/krv7zep/cards/bldepcard.h"

#include "trans/krv7zep/main/zepstream.h"

const char* const CZepBLDEPCard::kKeyword = "BLDEP   ";

CZepCard* CZepBLDEPCard::clone() const { return new CZepBLDEPCard(*this); }

int CZepBLDEPCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBLDEPCard::store(CZepFEM&) { return 0; }

RWCString CZepBLDEPCard::keyword() const { return kKeyword; }

int CZepBLDEPCard::id() const { return fields_.id(); }

CZepBLDEPCard::CZepBLDEPCard(int slaveNode, int masterNode)
    : slave_(static_cast<float>(slaveNode)), master_(static_cast<float>(masterNode)) {
  depDofs_.reserve(16);
  indepDofs_.reserve(16);
  factors_.reserve(16);
}

int CZepBLDEPCard::addTerm(int dependentDof, int independentDof, float factor) {
  bool known = false;
  for (int d : depDofs_) known = known || d == dependentDof;
  if (!known) ++numDepDofs_;
  depDofs_.push_back(dependentDof);
  indepDofs_.push_back(independentDof);
  factors_.push_back(factor);
  return 0;
}

int CZepBLDEPCard::write(zepstream& out) const {
  out << "BLDEP   " << static_cast<double>(slave_) << static_cast<double>(master_)
      << static_cast<double>(numDepDofs_) << static_cast<double>(numTerms()) << std::endl;
  for (size_t i = 0; i < factors_.size(); ++i)
    out << "        " << static_cast<double>(depDofs_[i]) << static_cast<double>(indepDofs_[i])
        << static_cast<double>(factors_[i]) << 0.0 << std::endl;
  return 0;
}
