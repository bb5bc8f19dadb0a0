#include "trans/krv7zep/cards/gslstiffcard.h"

#include "trans/krv7zep/reader/zepfem.h"
#include "trans/krv7zep/stream/zepcursor.h"
#include "trans/krv7zep/stream/zepstream.h"

const char* const CZepGSLSTIFFCard::kKeyword = "GSLSTIFF";

CZepCard* CZepGSLSTIFFCard::clone() const { return new CZepGSLSTIFFCard(*this); }

int CZepGSLSTIFFCard::read(CZepCursor& cursor) {
  for (float& v : sect_) v = 0.0f;
  CZepRunReader values(cursor);
  head_.read(cursor, values);
  sectCount_ = values.next();
  values.list(sectCount_, sect_, kMaxEntries);
  spacing_ = values.next();
  angle_ = values.next();
  cursor.setWidth(8);
  firstSection_ = static_cast<int>(sect_[0]);
  return 0;
}

int CZepGSLSTIFFCard::store(CZepFEM& model) {
  model.addGSLStiff(id(), static_cast<int>(head_.material), static_cast<float>(static_cast<int>(head_.meanEcc)),
                    firstSection_, static_cast<int>(spacing_), angle_);
  return 0;
}

RWCString CZepGSLSTIFFCard::keyword() const { return kKeyword; }

int CZepGSLSTIFFCard::id() const { return static_cast<int>(head_.number); }

int CZepGSLSTIFFCard::set(int stiffenerNumber, int materialNumber, float eccentricity, int sectionNumber,
                          int spacingNumber, float angle) {
  for (float& v : sect_) v = 0.0f;
  head_.set(stiffenerNumber, materialNumber, eccentricity);
  sectCount_ = 1.0f;
  sect_[0] = static_cast<float>(sectionNumber);
  firstSection_ = sectionNumber;
  spacing_ = static_cast<float>(spacingNumber);
  angle_ = angle;
  return 0;
}

int CZepGSLSTIFFCard::write(zepstream& stream) const {
  const int e = static_cast<int>(head_.number) + 10000000;
  stream << kKeyword << static_cast<double>(head_.number) << static_cast<double>(head_.material)
         << static_cast<double>(head_.third) << 1.0 << "\n";
  stream << "        " << static_cast<double>(e) << 1.0 << static_cast<double>(sect_[0])
         << static_cast<double>(spacing_) << "\n";
  stream << "        " << static_cast<double>(angle_) << "\n";
  stream << "GECC    " << static_cast<double>(e) << 1.0 << static_cast<double>(head_.meanEcc) << 0.0 << "\n";
  return 0;
}
