// Shared set-up of the benchmarks that work on an open model database and
// call script built-ins: a scratch database with a current group (and, when
// asked, a current viewport), nodes on a line, a force load/BC, and script
// cells as the interpreter hands them to a built-in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/fa/lbc/lbc.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "sm/interface/smvalue.h"
#include "utilities/sys/app.h"

namespace benchmodel {

// A fresh path under the temporary directory, with no file or journal there.
inline std::string scratchDb(const std::string& stem, long n) {
  std::filesystem::path p = std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(n) + ".db");
  std::filesystem::remove(p);
  std::filesystem::remove(p.string() + "-journal");
  return p.string();
}

// Creates the database at path, opens it as the current model and gives it
// group 1 "default_group"; with a viewport, viewport 1 shows that group and
// is the current one. False when any step fails.
inline bool openNewModel(const std::string& path, bool viewport) {
  AppSetName("Korvin-Pre");
  AppSetVersion("KRV7ZEP bench build", "2008 r2");
  if (DbIsOpen()) DbCloseDatabase();
  {
    Database db;
    if (!db.create(path.c_str(), "2008 r2").isOk()) return false;
    InstanceHandle h;
    db.insert(h, ControlInfo::entity);
    h.setValue(ControlInfo::a_databaseVersion, "3.9");
    h.setValue(ControlInfo::a_kv8Version, "2008 r2");
    h.update();
    if (!db.commit().isOk()) return false;
    db.close();
  }
  std::vector<char> buffer(path.begin(), path.end());
  buffer.push_back('\0');
  if (DbOpenDatabase(buffer.data()) != 0) return false;
  KdbRef<Group> group;
  if (!Group::insert(group, 1).isOk()) return false;
  group->set_name("default_group");
  group.update();
  if (!viewport) return true;
  KdbRef<Viewport> vp;
  if (!Viewport::insert(vp, 1).isOk()) return false;
  vp->set_name("default_viewport");
  vp->set_activeGroup(group);
  KdbRef<ControlInfo> info;
  if (!Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk()) return false;
  info->set_currentVp(vp);
  return true;
}

// Nodes 1..n at x = 0, 1, ..., n - 1.
inline bool addNodesOnLine(long n) {
  std::vector<int> ids(static_cast<size_t>(n)), frames(static_cast<size_t>(n), 0);
  std::vector<double> xyz(3 * static_cast<size_t>(n));
  for (long k = 0; k < n; ++k) {
    ids[static_cast<size_t>(k)] = static_cast<int>(k + 1);
    xyz[3 * static_cast<size_t>(k)] = static_cast<double>(k);
  }
  int existing = 0;
  return DbCreateNodes(static_cast<int>(n), frames.data(), frames.data(), xyz.data(), 1, ids.data(), &existing) == 0;
}

// Load/BC type 7 "Force" with one application region, and one load/BC
// "load" of it; its id, 0 on failure.
inline int addForceLbc() {
  KdbRef<LbcType> type;
  if (!LbcType::insert(type, 7).isOk()) return 0;
  type->set_name("Force");
  KdbRef<ApplicationRegion> region;
  if (!ApplicationRegion::insert(region, type, 1).isOk()) return 0;
  const int dims[3] = {0, 0, 0};
  int id = 0;
  if (DbCreateLbcNew("load", 1, 7, dims, 0, -1, 1.0, nullptr, 0, 0, 0, 0, &id) != 0) return 0;
  return id;
}

// A script array cell over caller storage (one dimension, 1..n).
struct ScriptArray {
  std::int32_t bounds[3];
  SmValue cell;
  ScriptArray(int type, void* data, long n) : bounds{1, 1, static_cast<std::int32_t>(n)} {
    SmSymbInit(&cell);
    cell.storageClass = SM_CLASS_GLOBAL;
    cell.dataType = static_cast<std::uint8_t>(type);
    cell.bounds = bounds;
    cell.value.p = data;
  }
};

inline SmValue scriptInt(int value, int storage = SM_CLASS_TEMPORARY) {
  SmValue c;
  SmSymbInit(&c);
  c.storageClass = static_cast<std::uint8_t>(storage);
  c.dataType = SM_TYPE_INTEGER;
  c.value.i = value;
  return c;
}

// An argument cell as the interpreter hands it: a reference to the value.
inline SmValue scriptRef(SmValue* target) {
  SmValue c = *target;
  c.storageClass = SM_CLASS_CALLER_REF;
  c.value.ref = target;
  return c;
}

}  // namespace benchmodel
