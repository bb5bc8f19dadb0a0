// Joins the database layers before main in every program that links `db`,
// so that the session and the lower layers reach the higher layers' work.
#include "db/fa/dbattrhooks.h"
#include "db/fa/lbc/lbcidevents.h"
#include "db/results/dbresultshooks.h"

namespace {

[[maybe_unused]] const bool dbLayersJoined =
    (DbRegisterLayerHooks(), DbRegisterResultsHooks(), DbLbcRegisterIdListeners(), true);

}  // namespace
