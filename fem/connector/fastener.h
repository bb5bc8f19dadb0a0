// Fastener connectors (type 20): sides given by two property regions
// (form 1, PROP) or two elements (form 2, ELEM), a node or a point for the
// location and up to 30 further grids per side.
#pragma once

#include <iosfwd>

#include "fem/connector/dbconnector.h"

constexpr int CONN_FAST_FORM_PROP = 1;
constexpr int CONN_FAST_FORM_ELEM = 2;

class StavrikCFAST : public DbConnector {
 public:
  explicit StavrikCFAST(const KdbRef<Connector>& connector);
  // From the database: the record with this id.
  StavrikCFAST(const KdbRef<Connector>& connector, int id);
  // From values; the id is taken as given.
  StavrikCFAST(const KdbRef<Connector>& connector, int id, int pid, int gs, const double* location, int ga, int gb,
               const int listA[31], const int listB[31]);

  int getId() const { return id; }
  int create() override;
  int deleteConnector() override;
  int update() override;
  int print(std::ostream& out) override;
  virtual int addToGroup(int groupId);
  virtual int removeFromGroup(int groupId);
  virtual int getGroupIds(int capacity, int* count, int* ids);
  virtual int printForm(std::ostream& out) = 0;
  virtual int fillEntities() = 0;

  int load();
  int getFastenerData(int* pidOut, int* gsOut, double* locationOut, int* gaOut, int* gbOut, int listA[31],
                      int listB[31]);
  int formName(char* text);

  int id = 0;
  int pid = 0;
  int gs = 0;
  int sideA[32] = {};  // IDA, GA, 30 grids
  int sideB[32] = {};
  int countA = 0;
  int countB = 0;
  double location[3] = {};

 protected:
  void clearLists();
  // Type and form check of a from-database construction.
  void checkForm(int form);
  // The region or element of each side, then the grids.
  int fillSides(bool regions);
};

class StavrikCFAST_PROP : public StavrikCFAST {
 public:
  explicit StavrikCFAST_PROP(const KdbRef<Connector>& connector) : StavrikCFAST(connector) {}
  StavrikCFAST_PROP(const KdbRef<Connector>& connector, int id);
  using StavrikCFAST::StavrikCFAST;
  int create() override;
  int printForm(std::ostream& out) override;
  int fillEntities() override { return fillSides(true); }
};

class StavrikCFAST_ELEM : public StavrikCFAST {
 public:
  explicit StavrikCFAST_ELEM(const KdbRef<Connector>& connector) : StavrikCFAST(connector) {}
  StavrikCFAST_ELEM(const KdbRef<Connector>& connector, int id);
  using StavrikCFAST::StavrikCFAST;
  int create() override;
  int printForm(std::ostream& out) override;
  int fillEntities() override { return fillSides(false); }
};

int DbConnectorCreateAndGetId(StavrikCFAST& fastener, int* record);
// Diagnostic text of the fastener with that id on standard output; always 0.
int DbConnectorPrintFastenerPropById(int id);
int DbConnectorPrintFastenerElemById(int id);

// A connector's definition as the results frames read it.
struct DbConnectorDefn {
  int locationGrid = 0;         // 0: the location is given by its coordinates
  double location[3] = {};      // the stored coordinates (locationGrid 0)
  int endGrids[2] = {};         // GA, GB (0 when absent)
  int patchIds[2] = {};         // property regions (PROP) or elements (ELEM)
  int patchGrids[2][30] = {};   // the further grids of each patch, in order
  int patchGridCounts[2] = {};  // up to the first absent grid
  char format[8] = {};          // "PROP" or "ELEM"
};
// The connector's kind (10 spot weld, 20 fastener, 30); 13000243 for a
// missing connector, another engine result as it is.
int DbConnectorGetType(int id, int* type);
// The definition of a fastener; 13000243 for a missing connector, 13000245
// for another kind or form, or the status of the read.
int DbConnectorGetDefn(int id, DbConnectorDefn* defn);
