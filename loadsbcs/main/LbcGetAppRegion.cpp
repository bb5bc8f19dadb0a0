// Application regions of load/BCs as script text.
#include "loadsbcs/main/LbcGetAppRegion.h"

#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcappregion.h"
#include "db/fa/pp/physpropregion.h"
#include "loadsbcs/util/LbcUtilities.h"
#include "lp/main/lppick.h"
#include "lp/util/lpstrcreate.h"
#include "regions/util/LbcException.h"
#include "regions/util/RegnLpUtilities.h"

namespace {

constexpr int kLbcAppListApplCode = 29000000;
constexpr int kLbcAppListIdNotFound = 13000103;
constexpr int kLbcAppListNameWidth = 32;

// Each failure passing through here carries this helper's own line and the same routine name, so
// the status is what tells the calls apart.
void lbcAppListCheck(int status) {
  if (status != 0) LbcCheckDbStatus(status, "LbcGetAppRegionList", __FILE__, __LINE__);
}

void lbcAppListSetText(const std::string& text, SmValue* value) {
  if (LbcSetScriptString(text.c_str(), value) != 0) throw LbcMemAllocExcept(__FILE__, __LINE__, 26006004);
}

}  // namespace

int LbcGetAppRegionList(int lbcId, int appRegionId, char* kindName, SmValue* value) {
  // Failures inside the lambda leave as exceptions, which the wrapper turns into the returned
  // status. A plain return means success.
  return AppRunCatching(kLbcAppListApplCode, [&] {
    // Cleared first, so a failure before the kind is known leaves an empty name.
    kindName[0] = '\0';
    int kind = 0, count = 0;
    const int st = DbCountLbcAppRegionItems(lbcId, appRegionId, &kind, &count);
    // Tested ahead of the general check so that the exception can carry the load/BC id.
    if (st == kLbcAppListIdNotFound) throw LbcIdNotFoundExcept(lbcId, 26006021);
    lbcAppListCheck(st);
    switch (kind) {
      case 4:
      case 5: {
        std::strcpy(kindName, kind == 4 ? "FEM" : "Geometry");
        // The kind name is already set here, so an empty region still reports its kind, with empty
        // text.
        if (count == 0) return lbcAppListSetText("", value);
        std::vector<int> types(static_cast<size_t>(count)), ids(static_cast<size_t>(count)),
            subIds(static_cast<size_t>(count));
        // Capacity going in, number of items read coming out; the steps below use n, not count.
        int n = count;
        lbcAppListCheck(DbGetLbcAppRegion(lbcId, appRegionId, &n, types.data(), ids.data(), subIds.data()));
        std::vector<LpPickRecord> records(static_cast<size_t>(n));
        RegnItemsToPickRecords(n, types.data(), ids.data(), subIds.data(), records.data());
        if (LpPicklistStringCreatorV(records.data(), n, 0, value) != 0) throw LbcListCreateExcept(lbcId, 26006023);
        return;
      }
      case 2: {
        std::strcpy(kindName, "Region");
        if (count == 0) return lbcAppListSetText("", value);
        // One zero-filled block of 33-byte slots, 32 name characters plus a terminator, so the
        // slot of index 2 starts at byte 66.
        std::vector<char> storage(static_cast<size_t>(count) * (kLbcAppListNameWidth + 1), '\0');
        std::vector<char*> names(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) names[i] = storage.data() + static_cast<size_t>(i) * (kLbcAppListNameWidth + 1);
        int n = count;
        lbcAppListCheck(DbGetLbcAppRegionNames(lbcId, appRegionId, &n, names.data()));
        std::string text;
        for (int i = 0; i < n && i < count; ++i) {
          // The length is capped at 32, so a name filling its whole width needs no terminator.
          const std::string name(names[i], strnlen(names[i], kLbcAppListNameWidth));
          // Empty names are dropped before the separator is added: "A", "" and "B" give "A, B".
          if (name.empty()) continue;
          if (!text.empty()) text += ", ";
          text += name;
        }
        return lbcAppListSetText(text, value);
      }
      case 3: {
        std::strcpy(kindName, "Element Property");
        if (count == 0) return lbcAppListSetText("", value);
        int propRegionId = 0;
        lbcAppListCheck(DbGetLbcAppRegionPropRegionId(lbcId, appRegionId, &propRegionId));
        char name[kLbcAppListNameWidth + 2] = {};
        lbcAppListCheck(DbFGetRegNameFromId(propRegionId, name));
        // Ends the text after 32 characters even if the name read fills the whole field.
        name[kLbcAppListNameWidth] = '\0';
        return lbcAppListSetText(name, value);
      }
      default:
        throw LbcUnknownRegionTypeExcept(lbcId, 26006022);
    }
  });
}
