#include "trans/krv7zep/cards/bnacclocard.h"

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepBNACCLOCard::kKeyword = "BNACCLO ";

CZepCard* CZepBNACCLOCard::clone() const { return new CZepBNACCLOCard(*this); }

int CZepBNACCLOCard::read(CZepCursor& cursor) { return fields_.read(cursor); }

int CZepBNACCLOCard::store(CZepFEM&) { return 0; }

RWCString CZepBNACCLOCard::keyword() const { return kKeyword; }

int CZepBNACCLOCard::id() const { return fields_.id(); }

CZepBNACCLOCard::CZepBNACCLOCard(int loadCase, int nodeNumber)
    : llc_(static_cast<float>(loadCase)), node_(static_cast<float>(nodeNumber)) {}

int CZepBNACCLOCard::set(int loadCase, int nodeNumber, int count, const GTraC::Node* node, const float a0[3],
                         const float omega[3], const float alpha[3], const GTraC::CoordFrame* frame) {
  llc_ = static_cast<float>(loadCase);
  node_ = static_cast<float>(nodeNumber);
  values_.assign(static_cast<size_t>(count > 0 ? count : 0), 0.0f);
  return computeValues(node, a0, omega, alpha, frame);
}

int CZepBNACCLOCard::computeValues(const GTraC::Node* node, const float a0[3], const float omega[3],
                                   const float alpha[3], const GTraC::CoordFrame* frame) {
  float r[3] = {0.0f, 0.0f, 0.0f};
  if (node) {
    r[0] = node->x();
    r[1] = node->y();
    r[2] = node->z();
  }
  if (frame) {
    Vector o = frame->origin();
    r[0] -= o.x();
    r[1] -= o.y();
    r[2] -= o.z();
  }
  auto cross = [](const float a[3], const float b[3], float c[3]) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
  };
  float wr[3], wwr[3], ar[3];
  cross(omega, r, wr);
  cross(omega, wr, wwr);
  cross(alpha, r, ar);
  float add[6];
  for (int i = 0; i < 3; ++i) {
    add[i] = a0[i] + wwr[i] + ar[i];
    add[i + 3] = alpha[i];
  }
  for (size_t i = 0; i < values_.size() && i < 6; ++i) values_[i] += add[i];
  return 0;
}

int CZepBNACCLOCard::write(zepstream& out) const {
  int n = valueCount();
  int q = (n + 2) % 4;
  int fill = q > 0 ? 4 - q : 0;
  out << "BNACCLO " << static_cast<double>(llc_) << 0.0 << 0.0 << 0.0 << "\n";
  out << "        " << static_cast<double>(node_) << static_cast<double>(n);
  int counter = 2;
  for (int i = 0; i < n + fill; ++i) {
    ++counter;
    if (counter == 1) out << "        ";
    out << static_cast<double>(i < n ? values_[static_cast<size_t>(i)] : 0.0f);
    if (counter == 4) {
      out << "\n";
      counter = 0;
    }
  }
  return 0;
}
