#include "trans/krv7zep/cards/beistecard.h"

#include <algorithm>
#include <cmath>

#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBEISTECard::kKeyword = "BEISTE  ";

CZepCard* CZepBEISTECard::clone() const { return new CZepBEISTECard(*this); }

int CZepBEISTECard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBEISTECard::store(CZepFEM&) { return 0; }

RWCString CZepBEISTECard::keyword() const { return kKeyword; }

int CZepBEISTECard::id() const { return fields_.id(); }

CZepBEISTECard::CZepBEISTECard(int loadCase, int elementNumber)
    : llc_(static_cast<float>(loadCase)), element_(static_cast<float>(elementNumber)) {}

int CZepBEISTECard::set(int count, const float values[], int priority) {
  count_ = count > 0 ? count : 0;
  values_.assign(static_cast<size_t>(count_) + 3, 0.0f);
  for (int i = 0; i < count_; ++i) values_[static_cast<size_t>(i)] = values[i];
  priority_ = priority;
  return 0;
}

bool CZepBEISTECard::addLbc(int lbcId) {
  auto it = std::lower_bound(lbcs_.begin(), lbcs_.end(), lbcId);
  if (it != lbcs_.end() && *it == lbcId) return false;
  lbcs_.insert(it, lbcId);
  return true;
}

int CZepBEISTECard::write(zepstream& out) const {
  int n = count_;
  if (n <= 0) return 0;
  bool nonZero = false;
  int form = 1;
  for (int i = 0; i < n; ++i) {
    float t = values_[static_cast<size_t>(i)];
    if (t != 0.0f) nonZero = true;
    if (std::fabs(t - values_[0]) > 1e-7f) form = 2;
  }
  if (!nonZero) return 0;
  int perSet = sets_ > 0 ? n / sets_ : n;
  out << "BEISTE  " << static_cast<double>(llc_) << static_cast<double>(sets_) << 0.0 << static_cast<double>(form)
      << std::endl;
  out << "        " << static_cast<double>(element_) << static_cast<double>(perSet) << 0.0
      << static_cast<double>(values_[0]) << std::endl;
  if (form == 2) {
    int lines = (n - 1 + 3) / 4;
    for (int l = 0; l < lines; ++l) {
      out << "        ";
      for (int k = 0; k < 4; ++k) out << static_cast<double>(values_[static_cast<size_t>(1 + 4 * l + k)]);
      out << std::endl;
    }
  }
  return 0;
}
