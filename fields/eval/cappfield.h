// One field's definition as read from the database, with its status: lookup
// by name, deletion, generation of unused names and text dumps.
#pragma once

#include <cstdio>

class cAppField {
 public:
  cAppField();
  cAppField(const cAppField& other);
  cAppField& operator=(const cAppField& other);
  virtual ~cAppField();

  // Clears every member and reads the definition of field id; the status
  // is kept in m_ErrStatus and returned.
  int readById(int id);
  // Looks the id of the name (at most 31 characters kept) up, then reads
  // the definition when the lookup succeeded. Status.
  int setByName(const char* name);
  // The lookup of setByName alone. Status.
  int lookUpId(const char* name);
  // Deletes the field m_id. Status.
  int deleteField();

  bool isError() const { return m_ErrStatus != 0; }
  int getErrStatus() const { return m_ErrStatus; }
  void setErrStatus(int status) { m_ErrStatus = status; }
  int getId() const { return m_id; }
  const char* getName() const { return m_name; }
  int getFieldObject() const { return m_fieldObject; }
  int getFieldDefnType() const { return m_fieldDefnType; }
  int getFieldType() const { return m_fieldType; }
  int getEntityType() const { return m_entityType; }
  int getExtrapolationOption() const { return m_extrapolationOption; }
  int getNvar() const { return m_nvar; }
  int getIvar1() const { return m_ivar1; }
  int getDvar() const { return m_dvar; }
  int getNbrXvals() const { return m_nbr_xvals; }
  int getNbrYvals() const { return m_nbr_yvals; }
  int getNbrZvals() const { return m_nbr_zvals; }
  int getNbrDvals() const { return m_nbr_dvals; }
  bool isDefnTypeTable() const { return m_fieldDefnType == 1; }
  bool isDefnType3() const { return m_fieldDefnType == 3; }
  // A table of one variable: definition type 1, x values, one y and one z.
  bool isOneDimTable() const;
  // m_nbr_xvals for definition type 3, m_nbr_dvals for 1, otherwise 0.
  int getNumberOfSteps() const;
  // Values of one entry for the value type: 1, 3, 6, 2, 6, otherwise 12.
  int getValuesPerEntry() const;

  // Value-type codes.
  static int scalarCode() { return 0; }
  static int vectorCode() { return 1; }
  static int tensorCode() { return 2; }
  static int complexScalarCode() { return 10; }
  static int complexVectorCode() { return 11; }
  static int complexTensorCode() { return 12; }

  // A name derived from m_name: a numeric suffix after the last separator
  // (null or empty: "_") is incremented with its width kept, otherwise
  // separator and start are appended; at most 31 characters, the prefix
  // shortened when needed. nextName skips names of existing fields,
  // nextNameUnchecked takes the first candidate. The name becomes m_name.
  const char* nextName(const char* separator, int start);
  const char* nextNameUnchecked(const char* separator, int start);

  // The definition, one labelled line a member, then the extended dump of
  // a definition-type-3 field's entries.
  void dump(std::FILE* out = stdout) const;
  static void dumpByName(const char* name, std::FILE* out = stdout);
  static void dumpById(int id, std::FILE* out = stdout);
  void dumpLbcElem(std::FILE* out = stdout) const;
  void dumpLbcNode(std::FILE* out = stdout) const;

 private:
  void clear();
  void copyFrom(const cAppField& other);
  const char* makeNextName(const char* separator, int start, bool check);
  void dumpLbc(std::FILE* out, bool elements) const;

  int m_ErrStatus;
  int m_id;
  char m_name[32];
  int m_fieldObject;
  int m_fieldDefnType;
  int m_fieldType;
  int m_cidType;
  int m_entityType;
  int m_entityId;
  int m_extrapolationOption;
  int m_cid;
  int m_nvar;
  int m_ivar1;
  int m_ivar2;
  int m_ivar3;
  int m_dvar;
  int m_fn1_size;
  int m_fn2_size;
  int m_fn3_size;
  int m_linear_defn;
  int m_nbr_xvals;
  int m_nbr_yvals;
  int m_nbr_zvals;
  int m_nbr_dvals;
};
