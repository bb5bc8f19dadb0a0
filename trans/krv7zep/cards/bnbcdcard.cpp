#include "trans/krv7zep/cards/bnbcdcard.h"

#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBNBCDCard::kKeyword = "BNBCD   ";

CZepCard* CZepBNBCDCard::clone() const { return new CZepBNBCDCard(*this); }

int CZepBNBCDCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNBCDCard::store(CZepFEM&) { return 0; }

RWCString CZepBNBCDCard::keyword() const { return kKeyword; }

int CZepBNBCDCard::id() const { return fields_.id(); }

CZepBNBCDCard::CZepBNBCDCard(int nodeNumber) : node_(static_cast<float>(nodeNumber)) {}

int CZepBNBCDCard::set(int count, const float codes[]) {
  count_ = static_cast<float>(count);
  for (int i = 0; i < 6; ++i) codes_[i] = i < count ? codes[i] : 0.0f;
  return 0;
}

int CZepBNBCDCard::write(zepstream& out) const {
  out << "BNBCD   " << static_cast<double>(node_) << static_cast<double>(count_) << static_cast<double>(codes_[0])
      << static_cast<double>(codes_[1]) << '\n';
  out << "        " << static_cast<double>(codes_[2]) << static_cast<double>(codes_[3])
      << static_cast<double>(codes_[4]) << static_cast<double>(codes_[5]) << '\n';
  return 0;
}
