// Model databases of the benchmarks: a fresh file with group 1 active in the
// current viewport and the QUAD4 topology, opened as the current session.
#pragma once

#include <cstdio>
#include <string>

#include "db/fem/elem/dbelem.h"
#include "db/fem/elem/elemtopcache.h"
#include "db/util/dbsession.h"
#include "platform/kdb/kdb.h"
#include "utilities/sys/app.h"

inline bool femBenchOpen(const std::string& path) {
  std::remove(path.c_str());
  AppSetName("Korvin-Pre");
  AppSetVersion("KRV7ZEP bench build", "2008 r2");
  {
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
