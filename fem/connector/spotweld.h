// Spot-weld connectors (type 10): the family class and one class per
// connection form. Every class has a constructor from a connector
// reference (reads, deletions, group operations), one from the database
// (a lookup by id, with a type and form check) and one from values (the
// connector to create, or the new content of an existing one).
#pragma once

#include <iosfwd>

#include "fem/connector/dbconnector.h"

constexpr int CONN_WELD_FORM_PARTPAT = 1;
constexpr int CONN_WELD_FORM_ELPAT = 2;
constexpr int CONN_WELD_FORM_ELEMID = 3;
constexpr int CONN_WELD_FORM_GRIDID = 4;
constexpr int CONN_WELD_FORM_ALIGN = 5;
constexpr int CONN_WELD_FORM_PARTPATA = 6;
constexpr int CONN_WELD_FORM_SEARCHRAD = 7;

// Name of a spot-weld form ("UNKNOWN" for another value).
const char* ConnWeldFormName(int form);

class StavrikCWELD : public DbConnector {
 public:
  explicit StavrikCWELD(const KdbRef<Connector>& connector) : DbConnector(connector) {}
  // From the database: the record with this id.
  StavrikCWELD(const KdbRef<Connector>& connector, int id);
  // From values: id 0 takes the next free id.
  StavrikCWELD(const KdbRef<Connector>& connector, int id, int pid);

  int getId() const { return id; }
  virtual int addToGroup(int groupId) = 0;
  virtual int removeFromGroup(int groupId) = 0;
  // Name of the record's form.
  int formName(char* text);

  int id = 0;
  int pid = 0;

 protected:
  // "CWELD id pid", or the error line; the mapped status of `result`.
  int printHeader(std::ostream& out);
  // Type and form check of a from-database construction.
  void checkForm(bool (*accepts)(int form));
  // Create: construction result, record, collections, fill.
  int createWeld(int form, int mainSlots, int sideASlots, int sideBSlots);
  int updateWeld();
  // Read back: pid and gs from the main collection, then at most sideSlots
  // ids of each side. The construction's failure first.
  int loadPidGsAndSides(int* gs, int sideSlots, int* sideA, int* countA, int* sideB, int* countB);
  virtual int fillEntities() = 0;
  int addGroup(int groupId);
  int removeGroup(int groupId);
  int groupIds(int capacity, int* count, int* ids);
};

class StavrikCWELD_GRIDID : public StavrikCWELD {
 public:
  explicit StavrikCWELD_GRIDID(const KdbRef<Connector>& connector);
  StavrikCWELD_GRIDID(const KdbRef<Connector>& connector, int id);
  StavrikCWELD_GRIDID(const KdbRef<Connector>& connector, int id, int pid, int gs, int ga, int gb, const int listA[8],
                      const int listB[8]);
  int create() override;
  int deleteConnector() override;
  int update() override;
  int print(std::ostream& out) override;
  int addToGroup(int groupId) override;
  int removeFromGroup(int groupId) override;
  virtual int getGroupIds(int capacity, int* count, int* ids);
  int load();
  int getWeldData(int* pidOut, int* gsOut, int* gaOut, int* gbOut, int listA[8], int listB[8]);

  int gs = 0;
  int sideA[9] = {};
  int sideB[9] = {};
  int countA = 0;
  int countB = 0;

 protected:
  int fillEntities() override;
};

class StavrikCWELD_ELEMID : public StavrikCWELD {
 public:
  explicit StavrikCWELD_ELEMID(const KdbRef<Connector>& connector);
  StavrikCWELD_ELEMID(const KdbRef<Connector>& connector, int id);
  StavrikCWELD_ELEMID(const KdbRef<Connector>& connector, int id, int pid, int gs, int ga, int gb, const int listA[9],
                      const int listB[9]);
  int create() override;
  int deleteConnector() override;
  int update() override;
  int print(std::ostream& out) override;
  int addToGroup(int groupId) override;
  int removeFromGroup(int groupId) override;
  virtual int getGroupIds(int capacity, int* count, int* ids);
  int load();
  int getWeldData(int* pidOut, int* gsOut, int* gaOut, int* gbOut, int listA[9], int listB[9]);

  int gs = 0;
  int sideA[10] = {};  // SHIDA, GA, 8 grids
  int sideB[10] = {};
  int countA = 0;
  int countB = 0;

 protected:
  int fillEntities() override;
};

class StavrikCWELD_ALIGN : public StavrikCWELD {
 public:
  explicit StavrikCWELD_ALIGN(const KdbRef<Connector>& connector);
  StavrikCWELD_ALIGN(const KdbRef<Connector>& connector, int id);
  StavrikCWELD_ALIGN(const KdbRef<Connector>& connector, int id, int pid, int ga, int gb);
  int create() override;
  int deleteConnector() override;
  int update() override;
  int print(std::ostream& out) override;
  int addToGroup(int groupId) override;
  int removeFromGroup(int groupId) override;
  virtual int getGroupIds(int capacity, int* count, int* ids);
  int load();
  int getWeldData(int* pidOut, int* gaOut, int* gbOut);

  int ga = 0;
  int gb = 0;
  int countA = 0;
  int countB = 0;

 protected:
  int fillEntities() override;
};

// Pattern forms 1 (PARTPAT), 2 (ELPAT), 6 (PARTPATA) and 7 (SEARCHRAD).
class StavrikCWELD_ELPAT : public StavrikCWELD {
 public:
  explicit StavrikCWELD_ELPAT(const KdbRef<Connector>& connector);
  StavrikCWELD_ELPAT(const KdbRef<Connector>& connector, int id);
  StavrikCWELD_ELPAT(const KdbRef<Connector>& connector, int id, int pid, int form, int gs, const double* location,
                     int ga, int gb, const int listA[33], const int listB[33]);
  int create() override;
  int deleteConnector() override;
  int update() override;
  int print(std::ostream& out) override;
  int addToGroup(int groupId) override;
  int removeFromGroup(int groupId) override;
  virtual int getGroupIds(int capacity, int* count, int* ids);
  int load();
  int getWeldData(int* pidOut, int* gsOut, double* locationOut, int* gaOut, int* gbOut, int listA[33], int listB[33]);

  int form = 0;
  int gs = 0;
  int sideA[34] = {};  // main id (element or region), GA, 32 grids
  int sideB[34] = {};
  int countA = 0;
  int countB = 0;
  double location[3] = {};

 protected:
  int fillEntities() override;
};

// Placeholders of forms 1 and 6: nothing is created or changed.
class StavrikCWELD_PARTPAT : public StavrikCWELD {
 public:
  explicit StavrikCWELD_PARTPAT(const KdbRef<Connector>& connector) : StavrikCWELD(connector) {}
  int create() override { return 0; }
  int deleteConnector() override;
  int update() override { return 0; }
  int print(std::ostream&) override { return 0; }
  int addToGroup(int) override { return 0; }
  int removeFromGroup(int) override { return 0; }
  virtual int getGroupIds(int, int*, int*) { return 0; }

 protected:
  int fillEntities() override { return 0; }
};

class StavrikCWELD_PARTPATA : public StavrikCWELD_PARTPAT {
 public:
  using StavrikCWELD_PARTPAT::StavrikCWELD_PARTPAT;
};

// A spot weld of any form, for its form name.
class StavrikCWELD_UNKNOWN : public StavrikCWELD {
 public:
  StavrikCWELD_UNKNOWN(const KdbRef<Connector>& connector, int id) : StavrikCWELD(connector, id) {}
  int create() override { return DB_STS_CONN_NOT_SUPPORTED; }
  int deleteConnector() override { return DB_STS_CONN_NOT_SUPPORTED; }
  int update() override { return DB_STS_CONN_NOT_SUPPORTED; }
  int print(std::ostream&) override { return DB_STS_CONN_NOT_SUPPORTED; }
  int addToGroup(int) override { return 0; }
  int removeFromGroup(int) override { return 0; }

 protected:
  int fillEntities() override { return DB_STS_CONN_NOT_SUPPORTED; }
};

// Runs create; on success the id goes to the first int of the record.
int DbConnectorCreateAndGetId(StavrikCWELD& weld, int* record);
// Diagnostic text of the weld with that id on standard output; always 0.
int DbConnectorPrintGridIdById(int id);
int DbConnectorPrintElemIdById(int id);
int DbConnectorPrintAlignById(int id);
int DbConnectorPrintPatternById(int id);
// Form name of the spot weld with that id.
int DbConnectorWeldFormName(int id, char* text);
