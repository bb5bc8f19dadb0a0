// Model databases of the benchmarks: a fresh file with group 1 active in the
// current viewport and the QUAD4 topology, opened as the current session.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/fem/node/dbnode.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/app.h"

// Prepares a benchmark database in two stages. The first function replaces the file, writes its
// control record through a private handle, reopens the file as the current session and adds the
// group, viewport and topology. The second fills that session with a square plate of nodes and
// elements, so it needs a successful open first. Both return false at the first checked failure
// and leave whatever was written up to then.
inline bool femBenchOpen(const std::string& path) {
  std::remove(path.c_str());
  AppSetName("Korvin-Pre");
  AppSetVersion("KRV7ZEP bench build", "2008 r2");
  {
    // The block ends the creating handle's life before DbOpenDatabase opens the same file as the
    // session.
    Database db;
    if (!db.create(path.c_str(), "2008 r2").isOk()) return false;
    InstanceHandle h;
    if (!db.insert(h, ControlInfo::entity).isOk()) return false;
    (void)h.setValue(ControlInfo::a_databaseVersion, "3.9");
    (void)h.setValue(ControlInfo::a_kv8Version, "2008 r2");
    (void)h.update();
    (void)db.commit();
    (void)db.close();
  }
  // The path is const but the open call gets a writable character pointer, hence the copy.
  std::string buffer = path;
  if (DbOpenDatabase(buffer.data()) != 0) return false;
  KdbRef<Group> group;
  KdbRef<Viewport> vp;
  KdbRef<ControlInfo> info;
  if (!Group::insert(group, 1).isOk() || !Viewport::insert(vp, 1).isOk()) return false;
  (void)group->set_name("default");
  (void)group.update();
  (void)vp->set_name("main");
  (void)vp->set_activeGroup(group);
  (void)vp.update();
  if (!Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk()) return false;
  (void)info->set_currentVp(vp);
  (void)info.update();
  DbElemTopCacheReset();
  return DbFCreateElemTopology(4, "QUAD4", 2, 1, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 4, nullptr, nullptr, nullptr,
                               nullptr, nullptr) == 0;
}

// Writes an n x n plate of QUAD4 elements on (n + 1)^2 nodes, unit spacing
// in x and y, ids from 1, into the open database.
inline bool femBenchWriteQuadPlate(int n) {
  const int side = n + 1;
  std::vector<int> ids(static_cast<size_t>(side) * side), frames(ids.size(), 0);
  std::vector<double> xyz(3 * ids.size());
  for (size_t k = 0; k < ids.size(); ++k) {
    ids[k] = static_cast<int>(k) + 1;
    // Node ids run along x first. With n = 2, side is 3, so k = 5 becomes node 6 at x = 2, y = 1;
    // z keeps its initial zero.
    xyz[3 * k] = static_cast<double>(k % side);
    xyz[3 * k + 1] = static_cast<double>(k / side);
  }
  int dup = 0;
  if (DbCreateNodes(static_cast<int>(ids.size()), frames.data(), frames.data(), xyz.data(), 0, ids.data(), &dup) != 0)
    return false;
  const size_t elems = static_cast<size_t>(n) * n;
  std::vector<int> elemIds(elems), conn(4 * elems), tops(elems, 4), zero(elems, 0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const size_t e = static_cast<size_t>(i) + static_cast<size_t>(n) * j;
      elemIds[e] = static_cast<int>(e) + 1;
      // Corners go counter-clockwise from the lower left. With n = 2 and i = j = 1, element 4 gets
      // b = 5 and nodes 5, 6, 9, 8.
      const int b = 1 + i + side * j;
      conn[4 * e] = b, conn[4 * e + 1] = b + 1, conn[4 * e + 2] = b + 1 + side, conn[4 * e + 3] = b + side;
    }
  int conflict = 0;
  return DbFCreateElems(static_cast<int>(elems), 4, tops.data(), zero.data(), zero.data(), conn.data(), -1,
                        elemIds.data(), &conflict) == 0;
}
