// The service tables handed to loaded libraries hold the owners' routines.
#include <gtest/gtest.h>

#include "db/fa/pp/physpropregion.h"
#include "db/fem/elem/dbelem.h"
#include "db/fem/node/dbnode.h"
#include "results/DataRegister/drobject.h"
#include "results/DataRegister/drservices.h"
#include "results/DataRegister/drtoken.h"
#include "sm/interface/smarg.h"
#include "sm/interface/smvalue.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/dynlib.h"

namespace {

// Casts a routine of any signature to the common entry type, so that table entries can be compared
// by address. An entry has to be cast back to its real signature before it is called.
template <class F>
UtlServiceEntry drTestEntry(F* f) {
  return reinterpret_cast<UtlServiceEntry>(f);
}

TEST(DrRegisterServiceTables, TablesHoldTheRoutinesByPosition) {
  // Registration comes first because the lookups below read the tables it hands over.
  DrRegisterServiceTables();
  struct Case {
    int type, position;
    UtlServiceEntry expected;
  } cases[] = {
      {2, 0, drTestEntry(DbFGetPhysPropRegion)},
      {3, 0, drTestEntry(DbFCountElems)},
      {3, 5, drTestEntry(DbFGetNodes)},
      {3, 10, drTestEntry(DB_GET_MAX_ENTITY_ID)},
      {11, 3, drTestEntry(MemAlloc)},
      {11, 20, drTestEntry(SmArgGetInt)},
      {11, 39, drTestEntry(DrGetNthToken)},
      {11, 41, drTestEntry(SmVirtualArrayReallocate)},
  };
  for (const Case& c : cases) {
    UtlServiceEntry* table = nullptr;
    // The fatal assertions end the test before a missing table could be indexed.
    ASSERT_EQ(UtlDynLibGetServices(1, c.type, &table), 0) << c.type;
    ASSERT_NE(table, nullptr);
    // Callers pick a routine by its number, so inserting or reordering entries in a table breaks
    // them even when every routine is still present.
    EXPECT_EQ(table[c.position], c.expected) << c.type << "/" << c.position;
  }
  UtlServiceEntry* services3 = nullptr;
  ASSERT_EQ(UtlDynLibGetServices(1, 3, &services3), 0);
  ASSERT_NE(services3[6], nullptr);
  // No expected address is compared for this entry; the test only requires that it is set and can
  // be called without arguments.
  reinterpret_cast<void (*)()>(services3[6])();
  // Entry 42 of service 11 hands out data objects; a missing request gets
  // none and a status.
  UtlServiceEntry* services11 = nullptr;
  ASSERT_EQ(UtlDynLibGetServices(1, 11, &services11), 0);
  ASSERT_NE(services11[42], nullptr);
  using Accessor = DrDataObject* (*)(const FEMEntityList*, const FEMEntityList*, const DrDataDescriptor*, int*);
  // Starting from 0 shows that the status checked below was written by the call itself.
  int status = 0;
  EXPECT_EQ(reinterpret_cast<Accessor>(services11[42])(nullptr, nullptr, nullptr, &status), nullptr);
  EXPECT_EQ(status, 4600114);
}

}  // namespace
