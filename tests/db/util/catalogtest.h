// Catalogue rows and the group/viewport set-up that model database tests
// insert before they create entities.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/kdb/kdb.h"

namespace catalogtest {

// A row of a coded catalogue named after its entity and key.
template <class T, class K>
void insertCoded(int key) {
  KdbRef<T> row;
  ASSERT_TRUE(T::insert(row, static_cast<K>(key)).isOk()) << T::entity.getName() << " " << key;
  ASSERT_TRUE(row->set_name((std::string(T::entity.getName()) + std::to_string(key)).c_str()).isOk());
  ASSERT_TRUE(row.update().isOk());
}

// Element types, option codes, material codes, analysis types and codes of
// the element-property tests.
inline void insertOptionCatalogue() {
  for (int id : {20, 51}) insertCoded<ElementType, std::int32_t>(id);
  for (int c : {1, 2}) insertCoded<GeometricOption, std::int16_t>(c);
  for (int c : {35, 37}) insertCoded<CondenseOption, std::int16_t>(c);
  for (int c : {1, 17}) insertCoded<FormulationOption, std::int16_t>(c);
  for (int c : {1, 3}) insertCoded<LaminateOption, std::int16_t>(c);
  for (int c : {6, 15}) insertCoded<DofSet, std::int16_t>(c);
  for (int c : {1, 2}) insertCoded<MaterialLinearity, std::int16_t>(c);
  for (int c : {1, 2}) insertCoded<MaterialDirectionality, std::int16_t>(c);
  for (int id : {1, 2}) insertCoded<AnalysisType, std::int32_t>(id);
  for (int id : {32, 20}) insertCoded<AnalysisCode, std::int32_t>(id);
}

// Groups g1..gn and a viewport "main" whose active group is g1, made the
// current viewport.
inline void insertGroupsAndCurrentViewport(int n) {
  KdbRef<Group> first;
  for (int g = 1; g <= n; ++g) {
    KdbRef<Group> group;
    ASSERT_TRUE(Group::insert(group, g).isOk());
    ASSERT_TRUE(group->set_name(("g" + std::to_string(g)).c_str()).isOk());
    ASSERT_TRUE(group.update().isOk());
    if (g == 1) first = group;
  }
  KdbRef<Viewport> vp;
  ASSERT_TRUE(Viewport::insert(vp, 1).isOk());
  ASSERT_TRUE(vp->set_name("main").isOk());
  ASSERT_TRUE(vp->set_activeGroup(first).isOk());
  ASSERT_TRUE(vp.update().isOk());
  KdbRef<ControlInfo> info;
  ASSERT_TRUE(Db::m_current->lookupByAutoId(info, 1, &ControlInfo::entity).isOk());
  ASSERT_TRUE(info->set_currentVp(vp).isOk());
  ASSERT_TRUE(info.update().isOk());
}

}  // namespace catalogtest
