// LBC types by analysis code.
#include "db/fa/lbc/lbctypeac.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/lbc/lbcstatus.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Reads which LBC types are linked to an analysis code, the settings held on those links, and a
// type's target elements and region count. Functions that work on a whole code take a cursor over
// its ValidAnalCode rows from taCodeRows; those that ask about one link look up both ends and then
// the row for the pair. A chain of lookups stops at the first failure, and that result supplies
// the SQL code. Some functions turn the code into a status, while others leave it in DbLastSqlCode
// and return 0.
constexpr int kTaNoType = 13000072;

// The cursor over the code's ValidAnalCode rows; the lookup's result when
// the code is missing.
KdbResult taCodeRows(int analysisCodeId, BaseIter& it) {
  KdbRef<AnalysisCode> code;
  KdbResult r = AnalysisCode::lookup(code, static_cast<std::int32_t>(analysisCodeId));
  if (!r.isOk()) return r;
  ValidAnalCodeac_lt key;
  // Only the first key part is set and one part is matched, so the cursor covers the rows of this
  // code whatever their type.
  key.setAny(0, code);
  return Db::m_current->partialLookup(it, key, 1);
}

void taPut(int* out, int v) {
  if (out) *out = v;
}

}  // namespace

// The count is zeroed on entry and written again only when the status is 0, so no old value is
// left behind on failure.
int DbCountLbcTypesByAC(int analysisCodeId, int* count) {
  taPut(count, 0);
  int sql = 0;
  int n = 0;
  try {
    BaseIter it;
    KdbResult r = taCodeRows(analysisCodeId, it);
    sql = r.SQLCode();
    if (r.isOk()) n = it.getCount();
  }
  DB_CATCH_RETURN_ZERO
  const int st =
      DB_ACCESS_STATUS(sql, "DbAbort during count - valid_anal_code", "DbAlert during count - valid_anal_code", 0);
  if (st == 0) taPut(count, n);
  return st;
}

// On entry *n is the capacity of the arrays, and a null n counts as 0. The types are collected and
// sorted before the first is copied, so a small capacity yields the lowest ids: with *n = 2 and
// ids 9, 4, 7 the caller gets 4 and 7.
int DbGetLbcTypesGivenAC(int analysisCodeId, int* n, int* ids, char** names, char** optionNames) {
  struct Entry {
    int id;
    std::string name, option;
  };
  std::vector<Entry> list;
  try {
    BaseIter it;
    KdbResult r = taCodeRows(analysisCodeId, it);
    if (r.isOk()) {
      list.reserve(static_cast<size_t>(it.getCount()));
      InstanceHandle h;
      while ((r = it.next(h)).isOk()) {
        KdbRef<LbcType> type = KdbRef<ValidAnalCode>(h)->lbcType();
        if (type.isNull()) continue;
        list.push_back({type->id(), type->name().c_str(), type->lbcOptionName().c_str()});
      }
      if (r.value() == kdbEndOfCursor)
        std::sort(list.begin(), list.end(),
                  [](const Entry& a, const Entry& b) { return a.id != b.id ? a.id < b.id : a.name < b.name; });
    }
  }
  DB_CATCH_RETURN_ZERO
  const int wanted = n ? *n : 0;
  if (list.empty()) {
    taPut(n, 0);
    return kTaNoType;
  }
  for (int i = 0; i < wanted && i < static_cast<int>(list.size()); ++i) {
    const Entry& e = list[static_cast<size_t>(i)];
    if (ids) ids[i] = e.id;
    // A 32-character text fills the buffer without a terminator; a shorter one
    // is padded with NULs.
    auto copy32 = [](char* out, const std::string& text) {
      // The text goes through a zeroed local so that all 32 bytes are written; the caller's buffer
      // needs that size even for a short name.
      char local[32] = {0};
      std::memcpy(local, text.data(), std::min<size_t>(text.size(), sizeof local));
      std::memcpy(out, local, sizeof local);
    };
    if (names && names[i]) copy32(names[i], e.name);
    if (optionNames && optionNames[i]) copy32(optionNames[i], e.option);
  }
  return 0;
}

// Walks the types linked to the code and looks each one up again by id and name together, so a hit
// is a linked type that carries the wanted name. The first hit fills the outputs and ends the
// walk.
int DbFGetLbcTypeDefnByAC(int analysisCodeId, const char* name, int* lbcTypeId, int* lbcClass, int* lbcForm,
                          int* globalBcFlag, int* cidFlag, int* graphSymbol, int* scalarOrVector, int* nullVectorFlag,
                          int* defaultColor, int* colorboxId, int* anchorStyle) {
  char local[32] = {0};
  // The last byte stays NUL, so a longer name is searched by its first 31 characters.
  if (name) std::strncpy(local, name, 31);
  int sql = 0;
  try {
    BaseIter it;
    KdbResult r = taCodeRows(analysisCodeId, it);
    InstanceHandle h;
    while (r.isOk()) {
      r = it.next(h);
      if (!r.isOk()) break;
      KdbRef<LbcType> held = KdbRef<ValidAnalCode>(h)->lbcType();
      if (held.isNull()) continue;
      KdbRef<LbcType> type;
      LbcTypei_n key;
      key.setAny(0, held->id());
      key.setAny(1, static_cast<const char*>(local));
      r = Db::m_current->lookup(type, key);
      if (r.value() == kdbNotFound) {
        // The loop condition tests r, so the miss must be cleared; otherwise the walk would stop
        // at the first linked type with another name.
        r = KdbResult();
        continue;
      }
      if (!r.isOk()) break;
      taPut(lbcTypeId, type->id());
      taPut(lbcClass, type->lbcClass());
      taPut(lbcForm, type->lbcform());
      taPut(globalBcFlag, type->globalBcFlag());
      taPut(cidFlag, type->cidFlag());
      taPut(graphSymbol, type->graphSymbol());
      taPut(scalarOrVector, type->scalarOrVector());
      taPut(nullVectorFlag, type->nullVectorFlag());
      taPut(defaultColor, type->defaultColor());
      taPut(colorboxId, type->colorboxId());
      taPut(anchorStyle, type->anchorStyle());
      break;
    }
    // Running out of rows without a match is no error: it becomes 0 and the outputs stay as the
    // caller left them.
    sql = (r.value() == kdbEndOfCursor || r.value() == kdbNotFound) ? 0 : r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  return DB_ACCESS_STATUS(sql, "DbAbort during fetch - lbc type table", "DbAlert during select - lbc type table",
                          DB_ACCESS_NOT_FOUND_ALERTS);
}

int DbGetCatForAcLbcDefn(int analysisCodeId, int lbcTypeId, int categories[3]) {
  try {
    KdbRef<AnalysisCode> code;
    KdbRef<LbcType> type;
    KdbRef<ValidAnalCode> row;
    KdbResult r = AnalysisCode::lookup(code, static_cast<std::int32_t>(analysisCodeId));
    if (r.isOk()) r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) r = ValidAnalCode::lookup(row, type, code);
    // The return value is 0 whatever the lookups gave, so this code is what tells a missing row
    // from categories that were read.
    DbLastSqlCode = r.SQLCode();
    if (r.isOk() && categories) {
      KdbFixedArray<std::int32_t> slots = row->lbcCategoryArray();
      for (int i = 0; i < 3; ++i) categories[i] = slots.get(i);
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbGetLbcClassAndTypeForAC(int analysisCodeId, int lbcTypeId, char* inputDataForm, char* appRegionForm,
                              int* targetElemDisplay) {
  char forms[2][32] = {{0}, {0}};
  int sql = 0;
  try {
    KdbRef<AnalysisCode> code;
    KdbRef<LbcType> type;
    KdbRef<ValidAnalCode> row;
    KdbResult r = AnalysisCode::lookup(code, static_cast<std::int32_t>(analysisCodeId));
    if (r.isOk()) r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) r = ValidAnalCode::lookup(row, type, code);
    sql = r.SQLCode();
    if (r.isOk()) {
      taPut(targetElemDisplay, row->targetElemDisplay());
      std::strncpy(forms[0], row->inputDataKvs().c_str(), 31);
      std::strncpy(forms[1], row->appRegionKvs().c_str(), 31);
    }
  }
  DB_CATCH_RETURN_ZERO
  const int st = DB_ACCESS_STATUS(sql, "DbAbort during fetch - valid_anal_code",
                                  "DbAlert during select - lbc type table", LBC_STS_NOT_FOUND);
  if (st != 0) return st;
  // The forms are handed over only once the status is 0. Each copy writes 32 bytes, so the buffers
  // need that size.
  if (inputDataForm) std::memcpy(inputDataForm, forms[0], 32);
  if (appRegionForm) std::memcpy(appRegionForm, forms[1], 32);
  return 0;
}

int DbGetValLbcTargetElem(int lbcTypeId, int category, int capacity, int* values) {
  try {
    KdbRef<LbcType> type;
    KdbRef<ValidLbcTargetElem> row;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) r = ValidLbcTargetElem::lookup(row, type, static_cast<std::int16_t>(category));
    DbLastSqlCode = r.SQLCode();
    if (r.isOk() && values) {
      KdbVarArray<std::int32_t> targets = row->validTargetElement();
      // The smaller number bounds the copy: six stored values with capacity 4 give four, and two
      // stored values leave the last two entries untouched.
      const int n = std::min(capacity, targets.getCount());
      for (int i = 0; i < n; ++i) values[i] = targets.get(i);
    }
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

int DbFCountApplGeoRegion(int lbcTypeId, int* count) {
  taPut(count, 0);
  int sql = 0;
  int n = 0;
  try {
    KdbRef<LbcType> type;
    KdbResult r = LbcType::lookup(type, static_cast<std::int32_t>(lbcTypeId));
    if (r.isOk()) {
      ApplicationRegionlt_ari key;
      key.setAny(0, type);
      BaseIter it;
      r = Db::m_current->partialLookup(it, key, 1);
      if (r.isOk()) n = it.getCount();
    }
    sql = r.SQLCode();
  }
  DB_CATCH_RETURN_ZERO
  const int st =
      DB_ACCESS_STATUS(sql, "DbAbort during count - appl_geo_region", "DbAlert during count - appl_geo_region", 0);
  if (st == 0) taPut(count, n);
  return st;
}
