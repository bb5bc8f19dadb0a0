// Geometry-query and product-name built-ins on a database made by the
// new-database tool and the reverse translation: a script reads the counts
// and labels of a model without geometry and records the product that used
// the database, which a later session reads back.
#include <string>

#include "bindings/db/dbcurveblt.h"
#include "bindings/db/dbsurfblt.h"
#include "bindings/db/dbutilblt.h"
#include "db/util/dbsession.h"
#include "sm/interface/smblt.h"
#include "sm/interface/smmsg.h"
#include "tests/db/util/dbtestutil.h"
#include "tests/e2e/e2e_util.h"
#include "tests/e2e/plate_deck.h"
#include "tests/sm/smtestrun.h"

#ifdef KDBINIT_EXE
namespace {

class E2EBind34Query : public dbtest::SessionTest {};

std::string e2eQueryRun(const std::string& text) {
  std::string all;
  for (const std::string& line : smtest::Run(text)) all += (all.empty() ? "" : " ") + line;
  return all;
}

}  // namespace

TEST_F(E2EBind34Query, QueriesAndTheProductNameOfATranslatedModel) {
  const PlateDeck plate{2, 2};
  std::string why;
  const std::string db = e2eReadPlateIntoNewDatabase(plate, "e2e_bind34q", "plate", &why);
  ASSERT_FALSE(db.empty()) << why;

  ASSERT_EQ(open(db), 0);
  SmInit();
  if (!SmBltFind("db_count_curve")) DbCurveBltRegister();
  if (!SmBltFind("db_count_surface")) DbSurfaceBltRegister();
  if (!SmBltFind("db_is_open")) DbUtilBltRegister();
  const std::string first = e2eQueryRun(
      "INTEGER st, a, b, c, d\nSTRING txt[32]\n"
      "write(db_count_curve(a), a, db_count_surface(b), b, db_get_min_surface_label(c), c, "
      "db_query_next_curve_label(d), d)\n"
      "st = db_set_curr_product_using_db(\"Translator\")\n"
      "write(st, db_commit_raw())\n");
  EXPECT_EQ(first, "0 0 0 0 0 0 0 1 0 0") << first;
  EXPECT_EQ(SmMsgFirstCode(), 0) << SmMsgFirstText();
  smtest::Clean({"st", "a", "b", "c", "d", "txt"});
  DbCloseDatabase();

  ASSERT_EQ(open(db), 0);
  const std::string second = e2eQueryRun(
      "INTEGER st\nSTRING txt[32]\n"
      "st = db_set_curr_product_using_db(\"Modeller\")\n"
      "write(st, db_get_curr_product_using_db(txt), txt)\n"
      "write(db_get_last_product_using_db(txt), txt)\n");
  EXPECT_EQ(second, "0 0 Modeller 0 Translator") << second;
  smtest::Clean({"st", "txt"});
  DbCloseDatabase();
}
#endif
