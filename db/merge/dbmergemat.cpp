// Materials and composite definitions of the merge database.
#include "db/merge/dbmergemat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/merge/dbmerge.h"
#include "db/merge/dbmergewalk.h"
#include "db/merge/dbmergeread.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads materials of the merge database into heap records that the caller releases with
// pdmMergeFreeMaterial. A fetch looks up the material row, counts and reads its constitutive
// models and property values, then attaches one composite definition chosen by materialType. Child
// rows are reached through templates that walk a key led by the material; lists are sized by a
// count first and then filled. Name lookup and the material walk both end in the fetch by id, and
// the record walk and the name walk share one static iterator. Most results also leave their
// engine code in DbLastSqlCode.
constexpr int kMmatMergeApp = 7;

// Blocks must go back through mmatMergeFree, which passes the same application number. The result
// can be null, and each caller checks it.
template <class T>
T* mmatMergeAlloc(size_t count) {
  return static_cast<T*>(MEM_ALLOC(kMmatMergeApp, static_cast<unsigned>(count * sizeof(T))));
}
void mmatMergeFree(void* block) {
  if (block) MEM_FREE(kMmatMergeApp, block);
}

// At most length - 1 characters, terminated.
void mmatCopyText(char* out, size_t length, const KdbString& text) {
  const char* s = text.c_str();
  size_t n = std::strlen(s);
  // For a 32-byte field at most 31 characters are copied and the terminator lands at index 31 at
  // the latest. The length must be at least 1, since length - 1 would wrap around at 0.
  if (n > length - 1) n = length - 1;
  std::memcpy(out, s, n);
  out[n] = '\0';
}

// Id 0 stands for a reference that is not set, so callers need no null check of their own.
int mmatIdOf(const KdbRef<Material>& m) { return m.isNull() ? 0 : m->id(); }

KdbResult mmatLookupMaterial(KdbRef<Material>& m, int id) { return Material::lookup(m, id, DbMergeDatabase()); }

// Rows of a material through a key with the material as its first part;
// each row is handed to `visit`. The SQL code of the last result.
template <class Key>
Key mmatKeyOf(const KdbRef<Material>& material) {
  return Key(material, 0);
}
// This key consists of the material alone, so it cannot take the second argument the general form
// passes.
template <>
Laminate1material mmatKeyOf<Laminate1material>(const KdbRef<Material>& material) {
  return Laminate1material(material);
}

template <class Row, class Key, class Visit>
int mmatForEachRowOf(const KdbRef<Material>& material, Visit visit) {
  KdbIter<Row> it;
  KdbResult r = Row::initIterator(it, mmatKeyOf<Key>(material), 1, DbMergeDatabase());
  KdbRef<Row> row;
  // The loop ends on the first result that is not ok, whether that is the end of the rows or a
  // failure, and the visitor sees only rows that were really read.
  while (r.isOk()) {
    r = it.next(row);
    if (r.isOk()) visit(row);
  }
  it.empty();
  // Running out of rows is the normal way to finish and is reported as 0. Any other code,
  // including one from a failed start, goes to the caller.
  if (r.value() == kdbEndOfCursor) return 0;
  return r.SQLCode();
}

// Number of rows of a material through such a key; 0 on any failure.
template <class Row, class Key>
int mmatCountRowsOf(int materialId) {
  if (!DbMergeDbOpen()) return 0;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    int count = 0;
    if (r.isOk()) {
      KdbIter<Row> it;
      r = Row::initIterator(it, Key(m, 0), 1, DbMergeDatabase());
      if (r.isOk()) count = it.getCount();
      it.empty();
    }
    DbLastSqlCode = r.SQLCode();
    // A failed lookup or iterator start also gives 0, so callers that need to tell this from a
    // material without rows must look at DbLastSqlCode.
    return r.isOk() ? count : 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// The one-row definition of a material of kind `Row`, filled into a new
// record by `fill` and handed over in `slot`.
template <class Row, class Record, class Fill>
int mmatGetDefinition(int materialId, void** slot, Fill fill) {
  // Kept outside the try so that a record already allocated when `fill` throws can still be freed
  // below.
  Record* value = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    KdbRef<Row> row;
    if (r.isOk()) r = Row::lookup(row, m, DbMergeDatabase());
    sql = r.SQLCode();
    if (r.isOk()) {
      value = mmatMergeAlloc<Record>(1);
      if (!value) return PDM_MERGE_STS_NO_MEMORY;
      // Cleared first, so whatever `fill` does not set reads as zero.
      std::memset(value, 0, sizeof *value);
      fill(row, value);
    }
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  // Only negative codes are failures. A material without a definition row leaves the value null,
  // and the call returns 0 with a null slot.
  if (sql < 0) {
    mmatMergeFree(value);
    return DB_STS_MERGE_NO_RECORD;
  }
  *slot = value;
  return 0;
}

// The arrays go before the record that points to them. Null members are skipped, so a record whose
// allocation stopped half way can be released here too.
void mmatFreeLaminate(pdmMergeLaminateRecord* l) {
  if (!l) return;
  mmatMergeFree(l->componentIds);
  mmatMergeFree(l->thicknesses);
  mmatMergeFree(l->orientations);
  mmatMergeFree(l->layerIds);
  mmatMergeFree(l);
}

void mmatFreeMixture(pdmMergeMixtureRecord* m) {
  if (!m) return;
  mmatMergeFree(m->componentIds);
  mmatMergeFree(m->volFractions);
  mmatMergeFree(m->orientations);
  mmatMergeFree(m->sequences);
  mmatMergeFree(m);
}

// Shared by pdmMergeNextMaterial and pdmMergeNextMaterialName: a step of either one moves the
// other on as well.
KdbIter<Material> mmatMaterialIter;
// Id found by the last name lookup or walk step; -1 after a name lookup that found nothing.
int mmatLastMaterialId = -1;

}  // namespace

// ---- composite definitions ----------------------------------------------------------------

int pdmMergeCountLaminateLayers(int materialId) {
  return mmatCountRowsOf<LaminateLayer1, LaminateLayer1m_li>(materialId);
}

int pdmMergeGetLaminateLayers(int materialId, pdmMergeLaminateRecord* laminate) {
  // The caller must have set layerCount, because it fixes the size of all four arrays.
  const int n = laminate->layerCount;
  laminate->componentIds = mmatMergeAlloc<int32_t>(n);
  laminate->thicknesses = mmatMergeAlloc<float>(n);
  laminate->orientations = mmatMergeAlloc<float>(n);
  laminate->layerIds = mmatMergeAlloc<int32_t>(n);
  // Arrays that were allocated stay attached to the record, and the caller releases them with it
  // through mmatFreeLaminate.
  if (!laminate->componentIds || !laminate->thicknesses || !laminate->orientations || !laminate->layerIds)
    return PDM_MERGE_STS_NO_MEMORY;
  struct Layer {
    int32_t layerId, component;
    float thickness, orientation;
  };
  // Rows are gathered here first because they must be sorted by layer id, and their number need
  // not match the count taken earlier.
  std::vector<Layer> layers;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = mmatForEachRowOf<LaminateLayer1, LaminateLayer1m_li>(m, [&](const KdbRef<LaminateLayer1>& row) {
        layers.push_back({row->layerId(), mmatIdOf(row->componentMaterial()), static_cast<float>(row->thickness()),
                          static_cast<float>(row->orientation())});
      });
    DbLastSqlCode = sql;
  } catch (...) {
    // A failed read is not returned as a status. The rows gathered so far are used, and the code
    // is left in DbLastSqlCode.
    DbLastSqlCode = DbCatchReturnZero();
  }
  // The stable sort keeps layers with equal ids in the order they were read.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.layerId < b.layerId; });
  // The count is the limit: with layerCount 3 and 4 rows read, the fourth row is dropped.
  for (size_t k = 0; k < layers.size() && static_cast<int>(k) < n; ++k) {
    laminate->layerIds[k] = layers[k].layerId;
    laminate->componentIds[k] = layers[k].component;
    laminate->thicknesses[k] = layers[k].thickness;
    laminate->orientations[k] = layers[k].orientation;
  }
  // With layerCount 3 and 2 rows read, this starts at k = 2 and zeroes the last entry, so no
  // element is left uninitialized.
  for (size_t k = layers.size(); static_cast<int>(k) < n; ++k) {
    laminate->layerIds[k] = laminate->componentIds[k] = 0;
    laminate->thicknesses[k] = laminate->orientations[k] = 0.0f;
  }
  return 0;
}

int pdmMergeGetLaminate(int materialId, void** slot) {
  pdmMergeLaminateRecord* value = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    sql = r.SQLCode();
    if (r.isOk()) {
      // The visitor returns nothing and cannot stop the walk, so a failure is remembered here and
      // the remaining rows are skipped.
      int status = 0;
      sql = mmatForEachRowOf<Laminate1, Laminate1material>(m, [&](const KdbRef<Laminate1>& row) {
        if (status) return;
        auto* l = mmatMergeAlloc<pdmMergeLaminateRecord>(1);
        if (!l) {
          status = PDM_MERGE_STS_NO_MEMORY;
          return;
        }
        *l = pdmMergeLaminateRecord{row->convention(), static_cast<float>(row->offset()),
                                    row->offsetFlag(), 0,
                                    nullptr,           nullptr,
                                    nullptr,           nullptr};
        // This count and the layer read both overwrite DbLastSqlCode. The code of the laminate
        // walk is stored after them, at the end.
        l->layerCount = pdmMergeCountLaminateLayers(materialId);
        // Without layers the four array pointers stay null and nothing of size zero is allocated.
        if (l->layerCount > 0) {
          if (int st = pdmMergeGetLaminateLayers(materialId, l)) {
            mmatFreeLaminate(l);
            status = st;
            return;
          }
        }
        mmatFreeLaminate(value);  // a second row replaces the first
        value = l;
      });
      // A status set by the visitor wins over the SQL code, and a laminate kept from an earlier
      // row is released before returning.
      if (status) {
        mmatFreeLaminate(value);
        return status;
      }
    }
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) {
    mmatFreeLaminate(value);
    return DB_STS_MERGE_NO_RECORD;
  }
  *slot = value;
  return 0;
}

int pdmMergeCountMixComponents(int materialId) { return mmatCountRowsOf<MixComponent, MixComponentm_cS>(materialId); }

int pdmMergeGetMixComponents(int materialId, pdmMergeMixtureRecord* mixture) {
  // componentCount must be set beforehand, as layerCount must for a laminate. Rows beyond it are
  // dropped and missing ones are filled with zeros.
  const int n = mixture->componentCount;
  mixture->componentIds = mmatMergeAlloc<int32_t>(n);
  mixture->volFractions = mmatMergeAlloc<float>(n);
  // Three angles per component lie side by side: component k owns elements 3k to 3k + 2, so
  // component 2 has 6, 7 and 8.
  mixture->orientations = mmatMergeAlloc<float>(3 * static_cast<size_t>(n));
  mixture->sequences = mmatMergeAlloc<int32_t>(n);
  if (!mixture->componentIds || !mixture->volFractions || !mixture->orientations || !mixture->sequences)
    return PDM_MERGE_STS_NO_MEMORY;
  struct Component {
    int32_t sequence, component;
    float fraction, orientation[3];
  };
  std::vector<Component> parts;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = mmatForEachRowOf<MixComponent, MixComponentm_cS>(m, [&](const KdbRef<MixComponent>& row) {
        parts.push_back({row->componentSequence(),
                         mmatIdOf(row->componentMaterial()),
                         row->volFraction(),
                         {row->orientation1(), row->orientation2(), row->orientation3()}});
      });
    DbLastSqlCode = sql;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Components are delivered in ascending sequence, and equal sequences keep their reading order.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Component& a, const Component& b) { return a.sequence < b.sequence; });
  for (int k = 0; k < n; ++k) {
    const bool read = k < static_cast<int>(parts.size());
    mixture->sequences[k] = read ? parts[k].sequence : 0;
    mixture->componentIds[k] = read ? parts[k].component : 0;
    mixture->volFractions[k] = read ? parts[k].fraction : 0.0f;
    for (int j = 0; j < 3; ++j) mixture->orientations[3 * k + j] = read ? parts[k].orientation[j] : 0.0f;
  }
  return 0;
}

int pdmMergeGetMixture(int materialId, void** slot) {
  auto* m = mmatMergeAlloc<pdmMergeMixtureRecord>(1);
  if (!m) return PDM_MERGE_STS_NO_MEMORY;
  *m = pdmMergeMixtureRecord{0, nullptr, nullptr, nullptr, nullptr};
  // The count is 0 on a failure too. Unlike the other definitions, a mixture is therefore handed
  // over even when no component was found, with count 0 and null arrays.
  m->componentCount = pdmMergeCountMixComponents(materialId);
  if (m->componentCount > 0) {
    if (int st = pdmMergeGetMixComponents(materialId, m)) {
      mmatFreeMixture(m);
      return st;
    }
  }
  *slot = m;
  return 0;
}

// Runs through mmatGetDefinition, so a material without such a row gives status 0 and a null slot.
// The fiber and matrix materials are stored as ids, 0 when not set.
int pdmMergeGetHalpinTsai(int materialId, void** slot) {
  return mmatGetDefinition<HalpinTsai, pdmMergeHalpinTsaiRecord>(
      materialId, slot, [](const KdbRef<HalpinTsai>& row, pdmMergeHalpinTsaiRecord* value) {
        value->option = row->iopt();
        value->fiberId = mmatIdOf(row->fiberMaterial());
        value->matrixId = mmatIdOf(row->matrixMaterial());
        value->fiberVolFraction = row->fiberVolFraction();
        value->matrixVolFraction = row->matrixVolFraction();
        value->theory = row->theory();
        value->override = row->override();
        value->aspectRatio1 = row->aspectRatio1();
        value->aspectRatio2 = row->aspectRatio2();
        KdbFixedArray<float> factors = row->empiricalFactors();
        for (int i = 0; i < 9; ++i) value->empiricalFactors[i] = factors.get(i);
      });
}

// The values are matched to the record's fields by position, so their order here must follow the
// order of the struct.
int pdmMergeGetShortFiber(int materialId, void** slot) {
  return mmatGetDefinition<ShortFiber, pdmMergeShortFiberRecord>(
      materialId, slot, [](const KdbRef<ShortFiber>& row, pdmMergeShortFiberRecord* value) {
        *value = pdmMergeShortFiberRecord{mmatIdOf(row->componentMaterial()),
                                          row->numberDimensions(),
                                          row->numberIterations(),
                                          row->thetaAv(),
                                          row->sigTheta(),
                                          row->phiAv(),
                                          row->sigPhi(),
                                          row->rho()};
      });
}

// ---- materials -------------------------------------------------------------------------------

int pdmMergeCountMatlConstModels(int materialId) {
  return mmatCountRowsOf<MatlConstModel, MatlConstModelm_cm>(materialId);
}

int pdmMergeCountMaterialPropValues(int materialId) {
  return mmatCountRowsOf<MaterialPropValue, MaterialPropValuem_mp>(materialId);
}

// Walks all specification rows and filters them by model and material in code, so each call costs
// a pass over the whole table. If several rows match, the last one read stays.
int pdmMergeGetConstModelSpec(int modelId, int32_t spec[5], int32_t* activeFlag, int materialId) {
  int found = 0;
  try {
    KdbIter<ConstitutiveModelsSpecified> it;
    KdbResult r = ConstitutiveModelsSpecified::getAll(it, DbMergeDatabase());
    KdbRef<ConstitutiveModelsSpecified> row;
    while (r.isOk()) {
      r = it.next(row);
      if (!r.isOk() || row->constitutiveModelId() != modelId) continue;
      // Counted before the material is compared: a row of this model under another material makes
      // the call return 0 while `spec` and the flag stay untouched. Callers should therefore
      // preset both.
      ++found;
      if (mmatIdOf(row->material()) != materialId) continue;
      spec[0] = row->magicNumber1();
      spec[1] = row->magicNumber2();
      spec[2] = row->magicNumber3();
      spec[3] = row->magicNumber4();
      spec[4] = row->magicNumber5();
      *activeFlag = row->activeFlag();
    }
    it.empty();
    // Reaching the end gives 0 if the model was seen and 100, the SQL code for no row, if it was
    // not. Other codes pass through unchanged.
    DbLastSqlCode = r.value() == kdbEndOfCursor ? (found ? 0 : 100) : r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return found ? 0 : 1;
}

int pdmMergeGetMatlConstModels(int materialId, pdmMergeMaterialRecord* record) {
  const int n = record->modelCount;
  record->modelIds = mmatMergeAlloc<int32_t>(n);
  // Each model takes five 4-byte integers, so 3 models need 60 bytes. The clearing below uses the
  // same 20 bytes per model.
  record->modelSpecs = static_cast<int32_t(*)[5]>(MEM_ALLOC(kMmatMergeApp, static_cast<unsigned>(n) * 5u * 4u));
  record->activeFlags = mmatMergeAlloc<int32_t>(n);
  if (!record->modelIds || !record->modelSpecs || !record->activeFlags) return PDM_MERGE_STS_NO_MEMORY;
  // Cleared before reading, because fewer rows may arrive than were counted and a specification
  // may be missing for a model.
  std::memset(record->modelIds, 0, static_cast<size_t>(n) * 4);
  std::memset(record->modelSpecs, 0, static_cast<size_t>(n) * 20);
  std::memset(record->activeFlags, 0, static_cast<size_t>(n) * 4);
  // The ids are collected first, and the specifications are read only after the walk over the
  // model rows has finished.
  std::vector<int32_t> models;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = mmatForEachRowOf<MatlConstModel, MatlConstModelm_cm>(
          m, [&](const KdbRef<MatlConstModel>& row) { models.push_back(row->constitutiveModelId()); });
    for (size_t k = 0; k < models.size() && static_cast<int>(k) < n; ++k) {
      record->modelIds[k] = models[k];
      (void)pdmMergeGetConstModelSpec(models[k], record->modelSpecs[k], &record->activeFlags[k], materialId);
    }
    // Stored after the loop because each specification read sets DbLastSqlCode itself. What
    // remains is the code of the model walk.
    DbLastSqlCode = sql;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return 0;
}

int pdmMergeGetMaterialPropValues(int materialId, pdmMergeMaterialRecord* record) {
  const int n = record->propValueCount;
  struct Value {
    int32_t prop, field;
    float value;
  };
  std::vector<Value> values;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = mmatForEachRowOf<MaterialPropValue, MaterialPropValuem_mp>(m, [&](const KdbRef<MaterialPropValue>& row) {
        KdbRef<Field> field = row->field();
        // A value without a field is kept with field id 0.
        values.push_back({row->materialPropId(), field.isNull() ? 0 : field->id(), row->matlValue()});
      });
    DbLastSqlCode = sql;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Ordered by property id. Several values of one property, such as those for different fields,
  // stay in reading order.
  std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.prop < b.prop; });
  record->propIds = mmatMergeAlloc<int32_t>(n);
  record->fieldIds = mmatMergeAlloc<int32_t>(n);
  record->values = mmatMergeAlloc<float>(n);
  // Whatever was allocated already hangs on the record, so the caller's pdmMergeFreeMaterial
  // releases it.
  if (!record->propIds || !record->fieldIds || !record->values) return PDM_MERGE_STS_NO_MEMORY;
  // Exactly propValueCount entries are written, padded with zeros when fewer rows were read.
  for (int k = 0; k < n; ++k) {
    const bool read = k < static_cast<int>(values.size());
    record->propIds[k] = read ? values[k].prop : 0;
    record->fieldIds[k] = read ? values[k].field : 0;
    record->values[k] = read ? values[k].value : 0.0f;
  }
  return 0;
}

// Accepts null and partly filled records, provided the record was zeroed when it was allocated.
void pdmMergeFreeMaterial(pdmMergeMaterialRecord* record) {
  if (!record) return;
  mmatMergeFree(record->modelIds);
  mmatMergeFree(record->modelSpecs);
  mmatMergeFree(record->activeFlags);
  mmatMergeFree(record->propIds);
  mmatMergeFree(record->fieldIds);
  mmatMergeFree(record->values);
  if (record->composite) {
    // materialType decides how the composite is released, so it must not change after the fetch.
    // Laminates and mixtures own arrays; the other definitions are freed as a single block.
    switch (record->materialType) {
      case 1:
        mmatFreeLaminate(static_cast<pdmMergeLaminateRecord*>(record->composite));
        break;
      case 2:
        mmatFreeMixture(static_cast<pdmMergeMixtureRecord*>(record->composite));
        break;
      default:
        mmatMergeFree(record->composite);
        break;
    }
  }
  mmatMergeFree(record);
}

int pdmMergeGetMaterial(int id, pdmMergeMaterialRecord** record) {
  *record = nullptr;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_MATERIAL;
  pdmMergeMaterialRecord* rec = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = mmatLookupMaterial(m, id);
    if (r.isOk()) {
      rec = mmatMergeAlloc<pdmMergeMaterialRecord>(1);
      if (!rec) return PDM_MERGE_STS_NO_MEMORY;
      // The zeroed pointers and counts let pdmMergeFreeMaterial run at any later point of the
      // fetch.
      std::memset(rec, 0, sizeof *rec);
      rec->id = m->id();
      mmatCopyText(rec->name, sizeof rec->name, m->name());
      mmatCopyText(rec->description, sizeof rec->description, m->description());
      rec->category = m->materialCategoryId();
      KdbRef<MaterialLinearity> linearity = m->materialLinearity();
      rec->linearity = linearity.isNull() ? 0 : linearity->code();
      KdbRef<MaterialDirectionality> directionality = m->materialDirectionality();
      rec->directionality = directionality.isNull() ? 0 : directionality->code();
      rec->materialType = m->materialType();
      rec->modelCount = pdmMergeCountMatlConstModels(id);
      if (rec->modelCount > 0) {
        // The reader leaves its partial arrays on the record, so freeing the whole record also
        // covers them.
        if (int st = pdmMergeGetMatlConstModels(id, rec)) {
          pdmMergeFreeMaterial(rec);
          return st;
        }
      }
      rec->propValueCount = pdmMergeCountMaterialPropValues(id);
      if (rec->propValueCount > 0) {
        if (int st = pdmMergeGetMaterialPropValues(id, rec)) {
          pdmMergeFreeMaterial(rec);
          return st;
        }
      }
    }
    // `r` still holds the result of the material lookup. Storing its code afterwards replaces the
    // codes the model and property reads left behind.
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) {
    // The record may still be null here when the lookup itself failed, which the free function
    // accepts.
    pdmMergeFreeMaterial(rec);
    return DB_STS_MERGE_NO_RECORD;
  }
  if (!rec) return PDM_MERGE_STS_NO_MATERIAL;
  *record = rec;
  // The record is already handed over at this point. If reading the composite fails, the caller
  // gets a nonzero status together with a record it still has to free.
  switch (rec->materialType) {
    case 1:
      return pdmMergeGetLaminate(id, &rec->composite);
    case 2:
      return pdmMergeGetMixture(id, &rec->composite);
    case 3:
      return pdmMergeGetHalpinTsai(id, &rec->composite);
    case 4:
      return pdmMergeGetShortFiber(id, &rec->composite);
    default:
      return 0;
  }
}

int pdmMergeGetMaterialByName(const char* name, pdmMergeMaterialRecord** record) {
  // Reset first, so that -1 after the lookup means that no material has this name.
  mmatLastMaterialId = -1;
  if (!DbMergeDbOpen()) return PDM_MERGE_STS_NO_MATERIAL;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = kdbLookupKey(m, Materialname(name ? name : ""), DbMergeDatabase());
    if (r.isOk()) mmatLastMaterialId = m->id();
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  if (mmatLastMaterialId == -1) return PDM_MERGE_STS_NO_MATERIAL;
  return pdmMergeGetMaterial(mmatLastMaterialId, record);
}

int pdmMergeCountMaterials() {
  if (!DbMergeDbOpen()) return 0;
  const int n = Material::getCount(DbMergeDatabase());
  DbLastSqlCode = 0;
  return n;
}

int pdmMergeMinMaterialId() {
  if (!DbMergeDbOpen()) return 0;
  Materialid key;
  KdbRef<Material> row;
  KdbResult r = Material::lookupMin(key, 0, row, DbMergeDatabase());
  DbLastSqlCode = r.SQLCode();
  // 0 is returned for a closed database and for a lookup that is not ok, so it does not name a
  // material.
  return r.isOk() ? row->id() : 0;
}

int pdmMergeMaxMaterialId() {
  if (!DbMergeDbOpen()) return 0;
  Materialid key;
  KdbRef<Material> row;
  KdbResult r = Material::lookupMax(key, 0, row, DbMergeDatabase());
  DbLastSqlCode = r.SQLCode();
  return r.isOk() ? row->id() : 0;
}

int pdmMergeFirstMaterial() {
  // Emptied before the open check, so a start that fails does not leave the earlier walk in place.
  mmatMaterialIter.empty();
  if (!DbMergeDbOpen()) return DB_STS_MERGE_NO_RECORD;
  KdbResult r = Material::initIterator(mmatMaterialIter, Materialid(), 0, DbMergeDatabase());
  DbLastSqlCode = r.SQLCode();
  return r.SQLCode();
}

namespace {}  // namespace

pdmMergeMaterialRecord* pdmMergeNextMaterial() {
  KdbRef<Material> m;
  if (!DbMergeWalkNext(mmatMaterialIter, m)) return nullptr;
  mmatLastMaterialId = m->id();
  pdmMergeMaterialRecord* record = nullptr;
  // Null means either the end of the walk or a material that could not be read. In the second case
  // the record may already be set, as after a failed composite, and is freed here.
  if (pdmMergeGetMaterial(mmatLastMaterialId, &record) != 0) {
    pdmMergeFreeMaterial(record);
    return nullptr;
  }
  return record;
}

int pdmMergeNextMaterialName(char* name) {
  KdbRef<Material> m;
  if (!DbMergeWalkNext(mmatMaterialIter, m)) return 1;
  // The caller's buffer needs 32 bytes; longer names are cut to 31 characters and terminated.
  mmatCopyText(name, 32, m->name());
  return 0;
}
