#include "trans/krv7zep/cards/gslplatecard.h"

#include "trans/krv7zep/main/zepcursor.h"
#include "trans/krv7zep/main/zepstream.h"
#include "trans/krv7zep/reverse/zepfem.h"

const char* const CZepGSLPLATECard::kKeyword = "GSLPLATE";

float CZepRunReader::next() {
  if (onLine_ == 4) {
    zepNextLine(cursor_);
    onLine_ = 0;
  }
  ++onLine_;
  return zepReadReal(cursor_);
}

float CZepRunReader::list(float count, float* list, int room) {
  const int n = static_cast<int>(count);
  double sum = 0.0;
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const float v = next();
    if (i < room) {
      list[i] = v;
      sum += v;
      ++kept;
    }
  }
  return kept > 0 ? static_cast<float>(sum / kept) : 0.0f;
}

CZepCard* CZepGSLPLATECard::clone() const { return new CZepGSLPLATECard(*this); }

int CZepGSLPLATECard::read(CZepCursor& cursor) {
  for (float& v : ecc_) v = 0.0f;
  for (float& v : thick_) v = 0.0f;
  zepReadLead(cursor);
  number_ = zepReadReal(cursor);
  material_ = zepReadReal(cursor);
  third_ = zepReadReal(cursor);
  eccCount_ = zepReadReal(cursor);
  CZepRunReader values(cursor);
  meanEcc_ = values.list(eccCount_, ecc_, kMaxEntries);
  thickCount_ = values.next();
  meanThick_ = values.list(thickCount_, thick_, kMaxEntries);
  angle_ = values.next();
  cursor.setWidth(8);
  return 0;
}

int CZepGSLPLATECard::store(CZepFEM& model) {
  model.addGSLPlate(id(), static_cast<int>(material_), meanEcc_, static_cast<int>(meanThick_), angle_);
  return 0;
}

RWCString CZepGSLPLATECard::keyword() const { return kKeyword; }

int CZepGSLPLATECard::id() const { return static_cast<int>(number_); }

int CZepGSLPLATECard::set(int plateNumber, int materialNumber, float eccentricity, float thickness, float angle) {
  for (float& v : ecc_) v = 0.0f;
  for (float& v : thick_) v = 0.0f;
  number_ = static_cast<float>(plateNumber);
  material_ = static_cast<float>(materialNumber);
  third_ = 1.2f;
  eccCount_ = 1.0f;
  thickCount_ = 1.0f;
  angle_ = angle;
  meanEcc_ = eccentricity;
  meanThick_ = thickness;
  return 0;
}

int CZepGSLPLATECard::write(zepstream& stream) const {
  const int t = static_cast<int>(number_) + 100000;
  const int e = static_cast<int>(meanEcc_) != 0 ? t : 0;
  stream << kKeyword << static_cast<double>(number_) << static_cast<double>(material_)
         << static_cast<double>(third_) << 1.0 << "\n";
  stream << "        " << static_cast<double>(e) << 1.0 << static_cast<double>(t) << static_cast<double>(angle_)
         << "\n";
  if (e != 0)
    stream << "GECC    " << static_cast<double>(e) << 1.0 << static_cast<double>(meanEcc_) << "\n";
  stream << "GELTH   " << static_cast<double>(t) << static_cast<double>(meanThick_) << 0.0 << 0.0 << "\n";
  return 0;
}
