/*
 * Turns nodal accelerations into one LBC per load case on the reading side, and computes and
 * prints them on the writing side. For reading, store takes the values of a complete card,
 * corrects the translations by a term from the node's position, and puts both vectors as field
 * points into the LBC that findLbc names, creating it on first use. For writing, set fills the
 * values through computeValues and write prints them. Both sides share the load case, node and
 * value arrays of the base part.
 */
#include "trans/krv7zep/cards/bnacclocard.h"

#include <cmath>
#include <string>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/lbc_model.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "utilities/strings/utltime.h"

namespace {

void bnaccloCross(const float a[3], const float b[3], float c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

const char* const CZepBNACCLOCard::kKeyword = "BNACCLO ";

CZepCard* CZepBNACCLOCard::clone() const { return new CZepBNACCLOCard(*this); }

RWCString CZepBNACCLOCard::keyword() const { return kKeyword; }

// The name has to be filled in even when the result is false, because store names the new LBC
// after it.
bool CZepBNACCLOCard::findLbc(CZepFEM& model, std::string& name, GTraC::Lbc*& lbc) const {
  std::string fieldName;
  return CZepNodalLbcCard::findLbc(model, "NodalAccel", name, fieldName, lbc);
}

// Relies on the fields that store attached as variables 1 and 3 when it made the LBC; a variable
// without a field is skipped.
void CZepBNACCLOCard::addToLbc(GTraC::Lbc& lbc, const float t[3], const float r[3]) const {
  const int node = zepInt(entity_);
  LoadVariable v;
  if (lbc.getVariable(1, v) && v.field()) v.field()->addFieldPoint(node, t);
  if (lbc.getVariable(3, v) && v.field()) v.field()->addFieldPoint(node, r);
}

int CZepBNACCLOCard::store(CZepFEM& model) {
  if (!complete_) return -1;
  const int n = zepInt(entity_);
  const GTraC::Node* node = definedNode(model, loadCase(), n);
  if (!node) return -1;
  // Positions the card does not give are unset; they count as 0 in the
  // rotational term.
  float t[3], r[3], rot[3];
  // r keeps unset positions unset for the field, while rot holds them as 0: one NaN in the cross
  // product would spread to translations that the card does give.
  for (int i = 0; i < 3; ++i) {
    UtlSetNullReal(&t[i]);
    UtlSetNullReal(&r[i]);
    if (i < valueCount() && static_cast<size_t>(i) < real_.size()) t[i] = real_[static_cast<size_t>(i)];
    if (i + 3 < valueCount() && static_cast<size_t>(i + 3) < real_.size()) r[i] = real_[static_cast<size_t>(i + 3)];
    rot[i] = std::isnan(r[i]) ? 0.0f : r[i];
  }
  const float position[3] = {node->x(), node->y(), node->z()};
  float rxp[3];
  bnaccloCross(rot, position, rxp);
  // An unset translation stays unset, as NaN minus a number is NaN. Rotation (0, 0, 2) at position
  // (3, 0, 0) takes 6 off the second translation.
  for (int i = 0; i < 3; ++i) t[i] -= rxp[i];

  std::string name;
  GTraC::Lbc* lbc = nullptr;
  if (findLbc(model, name, lbc)) {
    // The first card of a node and load case stands.
    const LoadEntity entity(123, n, 0, 0);
    if (lbc->numEntities(0) > 0 && lbc->findEntity(entity, 0) >= 0) {
      warnLost("(load case " + std::to_string(loadCase()) + ") names node " + std::to_string(n) +
               ", whose acceleration an earlier card of its load case gives: its values " +
               valuesText(real_.data(), static_cast<int>(real_.size())) + " are not stored.");
      return 0;
    }
    addToLbc(*lbc, t, r);
  } else {
    lbc = new GTraC::Lbc(newLbcId());
    lbc->setApplicRegion(10001, 1, 1, 0, 0);
    lbc->setName(name.c_str());
    lbc->setScale(1.0f);
    GTraC::Field* translational = newLbcField(123, 3, name + "_lv1");
    translational->setVector(n, t);
    GTraC::Field* rotational = newLbcField(123, 3, name + "_lv2");
    rotational->setVector(n, r);
    lbc->setVariable(LoadVariable(1, translational, nullptr));
    lbc->setVariable(LoadVariable(3, rotational, nullptr));
    insertLbc(model, lbc, loadCase());
  }
  addNodeToRegion(*lbc);
  return 0;
}

CZepBNACCLOCard::CZepBNACCLOCard(int loadCase, int nodeNumber) {
  llc_ = static_cast<float>(loadCase);
  entity_ = static_cast<float>(nodeNumber);
}

int CZepBNACCLOCard::set(int loadCase, int nodeNumber, int count, const GTraC::Node* node, const float a0[3],
                         const float omega[3], const float alpha[3], const GTraC::CoordFrame* frame) {
  llc_ = static_cast<float>(loadCase);
  entity_ = static_cast<float>(nodeNumber);
  count = count > 0 ? count : 0;
  count_ = static_cast<float>(count);
  // The zeros matter because computeValues adds to what the values hold; calling it again without
  // this reset would count the motion twice.
  real_.assign(static_cast<size_t>(count), 0.0f);
  imag_.assign(static_cast<size_t>(count), 0.0f);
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
  // Just the origin of the frame enters; a0, omega and alpha are not turned into its axes.
  if (frame) {
    Vector o = frame->origin();
    r[0] -= o.x();
    r[1] -= o.y();
    r[2] -= o.z();
  }
  float wr[3], wwr[3], ar[3];
  bnaccloCross(omega, r, wr);
  // With omega (0, 0, 2) and r (3, 0, 0), wr is (0, 6, 0) and wwr is (-12, 0, 0), which points
  // back to the axis.
  bnaccloCross(omega, wr, wwr);
  bnaccloCross(alpha, r, ar);
  float add[6];
  for (int i = 0; i < 3; ++i) {
    add[i] = a0[i] + wwr[i] + ar[i];
    add[i + 3] = alpha[i];
  }
  for (size_t i = 0; i < real_.size() && i < 6; ++i) real_[i] += add[i];
  return 0;
}

int CZepBNACCLOCard::write(zepstream& out) const {
  const int count = valueCount();
  const int n = count * (isComplex() ? 2 : 1);
  // Node and count take the first two places of the continuation line. So 3 values give q = 1 and
  // 3 zeros of fill, while 6 values need none. A line ends only at its fourth place, so without
  // the fill the last one would stay open.
  const int q = (n + 2) % 4;
  const int fill = q > 0 ? 4 - q : 0;
  out << "BNACCLO " << static_cast<double>(llc_) << static_cast<double>(second_) << static_cast<double>(complex_)
      << static_cast<double>(fourth_) << "\n";
  out << "        " << static_cast<double>(entity_) << static_cast<double>(count);
  int counter = 2;
  for (int i = 0; i < n + fill; ++i) {
    ++counter;
    if (counter == 1) out << "        ";
    const float v = i < count ? value(i) : i < n ? imaginary(i - count) : 0.0f;
    out << static_cast<double>(v);
    if (counter == 4) {
      out << "\n";
      counter = 0;
    }
  }
  return 0;
}
