// Materials and composite definitions of the merge database.
#include "db/util/dbmergemat.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "db/util/dbmerge.h"
#include "db/util/dbmergeread.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"
#include "utilities/memory/mem.h"

namespace {

// Reads materials of the merge database into records allocated from one memory application,
// together with their constitutive models, property values and the composite definition that the
// material type selects. Each list is counted first, then its arrays are allocated to that count,
// filled from the rows and padded with zeros. pdmMergeGetMaterial drives this for one id; the
// lookup by name and the walk find an id and pass it on. The caller owns the finished record and
// gives it back through pdmMergeFreeMaterial. The walk needs pdmMergeFirstMaterial first and keeps
// its cursor in static state.
constexpr int kMergeApp = 7;

Database* mergeDatabase() { return static_cast<Database*>(pdmMergeDb()); }
bool mergeOpen() {
  Db* db = pdmMergeDb();
  return db && db->isOpen();
}

// Gives raw memory without running constructors, so callers set the fields themselves. The block
// must go back through mergeFree, which uses the same application number.
template <class T>
T* mergeAlloc(size_t count) {
  return static_cast<T*>(MEM_ALLOC(kMergeApp, static_cast<unsigned>(count * sizeof(T))));
}
void mergeFree(void* block) {
  // The null test lets the release functions run on records whose arrays were never allocated.
  if (block) MEM_FREE(kMergeApp, block);
}

// At most length - 1 characters, terminated.
void copyText(char* out, size_t length, const KdbString& text) {
  const char* s = text.c_str();
  size_t n = std::strlen(s);
  // Here length must be at least 1, since 0 would wrap around. With a length of 32, a text of 40
  // characters keeps 31 and the terminator goes to out[31].
  if (n > length - 1) n = length - 1;
  std::memcpy(out, s, n);
  out[n] = '\0';
}

// 0 stands for no material in the records.
int idOf(const KdbRef<Material>& m) { return m.isNull() ? 0 : m->id(); }

KdbResult lookupMaterial(KdbRef<Material>& m, int id) { return Material::lookup(m, id, mergeDatabase()); }

// Rows of a material through a key with the material as its first part;
// each row is handed to `visit`. The SQL code of the last result.
template <class Key>
Key keyOf(const KdbRef<Material>& material) {
  return Key(material, 0);
}
// This key is built from the material alone, while the general form also passes a second part of
// 0.
template <>
Laminate1material keyOf<Laminate1material>(const KdbRef<Material>& material) {
  return Laminate1material(material);
}

template <class Row, class Key, class Visit>
int forEachRowOf(const KdbRef<Material>& material, Visit visit) {
  KdbIter<Row> it;
  KdbResult r = Row::initIterator(it, keyOf<Key>(material), 1, mergeDatabase());
  KdbRef<Row> row;
  while (r.isOk()) {
    r = it.next(row);
    // The step that ends the loop brings no row, so the result is tested again before the visit.
    if (r.isOk()) visit(row);
  }
  it.empty();
  // Running off the end is the normal finish and becomes 0, also when there was no row at all.
  // Other results keep their own code.
  if (r.value() == kdbEndOfCursor) return 0;
  return r.SQLCode();
}

// Number of rows of a material through such a key; 0 on any failure.
template <class Row, class Key>
int countRowsOf(int materialId) {
  if (!mergeOpen()) return 0;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    int count = 0;
    if (r.isOk()) {
      KdbIter<Row> it;
      // The key is built with two parts here, not through keyOf, so this function serves just the
      // row types whose key takes a second part.
      r = Row::initIterator(it, Key(m, 0), 1, mergeDatabase());
      if (r.isOk()) count = it.getCount();
      it.empty();
    }
    DbLastSqlCode = r.SQLCode();
    return r.isOk() ? count : 0;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
    return 0;
  }
}

// The arrays go before the record that points to them. A partly built laminate may be passed,
// provided its unset pointers are null.
void freeLaminate(pdmMergeLaminateRecord* l) {
  if (!l) return;
  mergeFree(l->componentIds);
  mergeFree(l->thicknesses);
  mergeFree(l->orientations);
  mergeFree(l->layerIds);
  mergeFree(l);
}

// Works like freeLaminate: arrays first, then the record, with null pointers skipped.
void freeMixture(pdmMergeMixtureRecord* m) {
  if (!m) return;
  mergeFree(m->componentIds);
  mergeFree(m->volFractions);
  mergeFree(m->orientations);
  mergeFree(m->sequences);
  mergeFree(m);
}

// Shared by pdmMergeNextMaterial and pdmMergeNextMaterialName, so both advance the same walk.
KdbIter<Material> materialIter;
// Id found by the latest lookup by name or step of pdmMergeNextMaterial; -1 when a lookup by name
// found none.
int lastMaterialId = -1;

}  // namespace

// ---- composite definitions ----------------------------------------------------------------

int pdmMergeCountLaminateLayers(int materialId) { return countRowsOf<LaminateLayer1, LaminateLayer1m_li>(materialId); }

int pdmMergeGetLaminateLayers(int materialId, pdmMergeLaminateRecord* laminate) {
  // The caller sets layerCount beforehand, and it must be above 0; it fixes the size of the four
  // arrays.
  const int n = laminate->layerCount;
  laminate->componentIds = mergeAlloc<int32_t>(n);
  laminate->thicknesses = mergeAlloc<float>(n);
  laminate->orientations = mergeAlloc<float>(n);
  laminate->layerIds = mergeAlloc<int32_t>(n);
  // Blocks already obtained stay attached to the record; pdmMergeGetLaminate releases them with
  // freeLaminate.
  if (!laminate->componentIds || !laminate->thicknesses || !laminate->orientations || !laminate->layerIds)
    return PDM_MERGE_STS_NO_MEMORY;
  struct Layer {
    int32_t layerId, component;
    float thickness, orientation;
  };
  // Rows are gathered first because they have to be put in order of layer id before they go into
  // the arrays.
  std::vector<Layer> layers;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = forEachRowOf<LaminateLayer1, LaminateLayer1m_li>(m, [&](const KdbRef<LaminateLayer1>& row) {
        layers.push_back({row->layerId(), idOf(row->componentMaterial()), static_cast<float>(row->thickness()),
                          static_cast<float>(row->orientation())});
      });
    DbLastSqlCode = sql;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // The stable sort keeps rows with equal layer ids in the order they were read.
  std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return a.layerId < b.layerId; });
  // Bounded on both sides, because the count came from an earlier query and need not equal the
  // number of rows read now.
  for (size_t k = 0; k < layers.size() && static_cast<int>(k) < n; ++k) {
    laminate->layerIds[k] = layers[k].layerId;
    laminate->componentIds[k] = layers[k].component;
    laminate->thicknesses[k] = layers[k].thickness;
    laminate->orientations[k] = layers[k].orientation;
  }
  // Zeroes the slots without a row, so none is left unset: with n = 5 and three rows, slots 3 and
  // 4.
  for (size_t k = layers.size(); static_cast<int>(k) < n; ++k) {
    laminate->layerIds[k] = laminate->componentIds[k] = 0;
    laminate->thicknesses[k] = laminate->orientations[k] = 0.0f;
  }
  return 0;
}

// The slot is written just on success, and gets null when the material has no laminate row.
int pdmMergeGetLaminate(int materialId, void** slot) {
  pdmMergeLaminateRecord* value = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    sql = r.SQLCode();
    if (r.isOk()) {
      int status = 0;
      sql = forEachRowOf<Laminate1, Laminate1material>(m, [&](const KdbRef<Laminate1>& row) {
        // forEachRowOf cannot be stopped from inside a visit, so after a failure the remaining
        // rows are passed over.
        if (status) return;
        auto* l = mergeAlloc<pdmMergeLaminateRecord>(1);
        if (!l) {
          status = PDM_MERGE_STS_NO_MEMORY;
          return;
        }
        *l = pdmMergeLaminateRecord{row->convention(), static_cast<float>(row->offset()),
                                    row->offsetFlag(), 0,
                                    nullptr,           nullptr,
                                    nullptr,           nullptr};
        // With a count of 0 the record keeps its null arrays.
        l->layerCount = pdmMergeCountLaminateLayers(materialId);
        if (l->layerCount > 0) {
          if (int st = pdmMergeGetLaminateLayers(materialId, l)) {
            // This laminate is not yet held in value, so it has to be released here.
            freeLaminate(l);
            status = st;
            return;
          }
        }
        freeLaminate(value);  // a second row replaces the first
        value = l;
      });
      if (status) {
        // A laminate from an earlier row may still be held when a later one fails.
        freeLaminate(value);
        return status;
      }
    }
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  // Set last, because the count and layer calls made inside the visit write DbLastSqlCode too.
  DbLastSqlCode = sql;
  // Positive codes, such as 100 for not found, are no failure here: the slot is then null and the
  // status 0.
  if (sql < 0) {
    freeLaminate(value);
    return DB_STS_MERGE_NO_RECORD;
  }
  *slot = value;
  return 0;
}

int pdmMergeCountMixComponents(int materialId) { return countRowsOf<MixComponent, MixComponentm_cS>(materialId); }

int pdmMergeGetMixComponents(int materialId, pdmMergeMixtureRecord* mixture) {
  const int n = mixture->componentCount;
  mixture->componentIds = mergeAlloc<int32_t>(n);
  mixture->volFractions = mergeAlloc<float>(n);
  // Three angles per component in one flat array: component k uses 3k to 3k + 2, so with two
  // components the second has indexes 3 to 5.
  mixture->orientations = mergeAlloc<float>(3 * static_cast<size_t>(n));
  mixture->sequences = mergeAlloc<int32_t>(n);
  if (!mixture->componentIds || !mixture->volFractions || !mixture->orientations || !mixture->sequences)
    return PDM_MERGE_STS_NO_MEMORY;
  struct Component {
    int32_t sequence, component;
    float fraction, orientation[3];
  };
  std::vector<Component> parts;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = forEachRowOf<MixComponent, MixComponentm_cS>(m, [&](const KdbRef<MixComponent>& row) {
        parts.push_back({row->componentSequence(),
                         idOf(row->componentMaterial()),
                         row->volFraction(),
                         {row->orientation1(), row->orientation2(), row->orientation3()}});
      });
    DbLastSqlCode = sql;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Puts components in sequence order; equal sequences stay as read.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const Component& a, const Component& b) { return a.sequence < b.sequence; });
  for (int k = 0; k < n; ++k) {
    // True while there is a row for slot k; the slots after the last row are filled with zeros.
    const bool read = k < static_cast<int>(parts.size());
    mixture->sequences[k] = read ? parts[k].sequence : 0;
    mixture->componentIds[k] = read ? parts[k].component : 0;
    mixture->volFractions[k] = read ? parts[k].fraction : 0.0f;
    for (int j = 0; j < 3; ++j) mixture->orientations[3 * k + j] = read ? parts[k].orientation[j] : 0.0f;
  }
  return 0;
}

// Unlike the laminate, a mixture record is made even when the material has no components; it then
// has a count of 0 and null arrays.
int pdmMergeGetMixture(int materialId, void** slot) {
  auto* m = mergeAlloc<pdmMergeMixtureRecord>(1);
  if (!m) return PDM_MERGE_STS_NO_MEMORY;
  *m = pdmMergeMixtureRecord{0, nullptr, nullptr, nullptr, nullptr};
  m->componentCount = pdmMergeCountMixComponents(materialId);
  if (m->componentCount > 0) {
    if (int st = pdmMergeGetMixComponents(materialId, m)) {
      // The arrays obtained before the failure hang on the record and go with it.
      freeMixture(m);
      return st;
    }
  }
  *slot = m;
  return 0;
}

int pdmMergeGetHalpinTsai(int materialId, void** slot) {
  pdmMergeHalpinTsaiRecord* value = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    KdbRef<HalpinTsai> row;
    // Runs just when the material was found, and replaces the result, so the code below belongs to
    // the last lookup made.
    if (r.isOk()) r = HalpinTsai::lookup(row, m, mergeDatabase());
    sql = r.SQLCode();
    if (r.isOk()) {
      value = mergeAlloc<pdmMergeHalpinTsaiRecord>(1);
      if (!value) return PDM_MERGE_STS_NO_MEMORY;
      // Clears the whole record, so the fields not yet reached are zero if an accessor throws.
      std::memset(value, 0, sizeof *value);
      value->option = row->iopt();
      value->fiberId = idOf(row->fiberMaterial());
      value->matrixId = idOf(row->matrixMaterial());
      value->fiberVolFraction = row->fiberVolFraction();
      value->matrixVolFraction = row->matrixVolFraction();
      value->theory = row->theory();
      value->override = row->override();
      value->aspectRatio1 = row->aspectRatio1();
      value->aspectRatio2 = row->aspectRatio2();
      KdbFixedArray<float> factors = row->empiricalFactors();
      for (int i = 0; i < 9; ++i) value->empiricalFactors[i] = factors.get(i);
    }
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  // An exception while the fields were being read can leave a partly filled record here, which is
  // released.
  if (sql < 0) {
    mergeFree(value);
    return DB_STS_MERGE_NO_RECORD;
  }
  *slot = value;
  return 0;
}

// Follows the steps of pdmMergeGetHalpinTsai: a missing row gives a null slot and status 0, a
// negative code a status.
int pdmMergeGetShortFiber(int materialId, void** slot) {
  pdmMergeShortFiberRecord* value = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    KdbRef<ShortFiber> row;
    if (r.isOk()) r = ShortFiber::lookup(row, m, mergeDatabase());
    sql = r.SQLCode();
    if (r.isOk()) {
      value = mergeAlloc<pdmMergeShortFiberRecord>(1);
      if (!value) return PDM_MERGE_STS_NO_MEMORY;
      *value = pdmMergeShortFiberRecord{idOf(row->componentMaterial()),
                                        row->numberDimensions(),
                                        row->numberIterations(),
                                        row->thetaAv(),
                                        row->sigTheta(),
                                        row->phiAv(),
                                        row->sigPhi(),
                                        row->rho()};
    }
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) {
    mergeFree(value);
    return DB_STS_MERGE_NO_RECORD;
  }
  *slot = value;
  return 0;
}

// ---- materials -------------------------------------------------------------------------------

int pdmMergeCountMatlConstModels(int materialId) { return countRowsOf<MatlConstModel, MatlConstModelm_cm>(materialId); }

int pdmMergeCountMaterialPropValues(int materialId) {
  return countRowsOf<MaterialPropValue, MaterialPropValuem_mp>(materialId);
}

int pdmMergeGetConstModelSpec(int modelId, int32_t spec[5], int32_t* activeFlag, int materialId) {
  // Counts the rows of this model for whatever material, so the function returns 0 even when none
  // of them belongs to materialId. The outputs are then untouched, and the caller must have set
  // them beforehand.
  int found = 0;
  try {
    KdbIter<ConstitutiveModelsSpecified> it;
    KdbResult r = ConstitutiveModelsSpecified::getAll(it, mergeDatabase());
    KdbRef<ConstitutiveModelsSpecified> row;
    while (r.isOk()) {
      r = it.next(row);
      // After a failed step, continue goes to the loop condition, which ends the loop before the
      // row is used.
      if (!r.isOk() || row->constitutiveModelId() != modelId) continue;
      ++found;
      // Rows without a material count as material 0. When several rows match, the last one read
      // stays.
      if (idOf(row->material()) != materialId) continue;
      spec[0] = row->magicNumber1();
      spec[1] = row->magicNumber2();
      spec[2] = row->magicNumber3();
      spec[3] = row->magicNumber4();
      spec[4] = row->magicNumber5();
      *activeFlag = row->activeFlag();
    }
    it.empty();
    // Reaching the end is normal: the code becomes 0 if the model was seen and 100 if not.
    DbLastSqlCode = r.value() == kdbEndOfCursor ? (found ? 0 : 100) : r.SQLCode();
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  return found ? 0 : 1;
}

int pdmMergeGetMatlConstModels(int materialId, pdmMergeMaterialRecord* record) {
  const int n = record->modelCount;
  record->modelIds = mergeAlloc<int32_t>(n);
  // Five integers of 4 bytes per model: three models take 60 bytes.
  record->modelSpecs = static_cast<int32_t(*)[5]>(MEM_ALLOC(kMergeApp, static_cast<unsigned>(n) * 5u * 4u));
  record->activeFlags = mergeAlloc<int32_t>(n);
  if (!record->modelIds || !record->modelSpecs || !record->activeFlags) return PDM_MERGE_STS_NO_MEMORY;
  // Zeroed up front because a model may have no specification row for this material, and fewer
  // rows than modelCount may be read.
  std::memset(record->modelIds, 0, static_cast<size_t>(n) * 4);
  std::memset(record->modelSpecs, 0, static_cast<size_t>(n) * 20);
  std::memset(record->activeFlags, 0, static_cast<size_t>(n) * 4);
  std::vector<int32_t> models;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = forEachRowOf<MatlConstModel, MatlConstModelm_cm>(
          m, [&](const KdbRef<MatlConstModel>& row) { models.push_back(row->constitutiveModelId()); });
    // The specifications are fetched after the walk over the material's models has finished, as
    // each fetch runs a scan of its own.
    for (size_t k = 0; k < models.size() && static_cast<int>(k) < n; ++k) {
      record->modelIds[k] = models[k];
      (void)pdmMergeGetConstModelSpec(models[k], record->modelSpecs[k], &record->activeFlags[k], materialId);
    }
    // The fetches above overwrite DbLastSqlCode, so the code of the model walk is put back after
    // them.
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
    KdbResult r = lookupMaterial(m, materialId);
    int sql = r.SQLCode();
    if (r.isOk())
      sql = forEachRowOf<MaterialPropValue, MaterialPropValuem_mp>(m, [&](const KdbRef<MaterialPropValue>& row) {
        KdbRef<Field> field = row->field();
        // A value without a field gets field id 0.
        values.push_back({row->materialPropId(), field.isNull() ? 0 : field->id(), row->matlValue()});
      });
    DbLastSqlCode = sql;
  } catch (...) {
    DbLastSqlCode = DbCatchReturnZero();
  }
  // Orders by property id; several values of one property keep the order in which they were read.
  std::stable_sort(values.begin(), values.end(), [](const Value& a, const Value& b) { return a.prop < b.prop; });
  record->propIds = mergeAlloc<int32_t>(n);
  record->fieldIds = mergeAlloc<int32_t>(n);
  record->values = mergeAlloc<float>(n);
  // On failure the arrays obtained so far remain on the record for pdmMergeFreeMaterial to
  // release.
  if (!record->propIds || !record->fieldIds || !record->values) return PDM_MERGE_STS_NO_MEMORY;
  for (int k = 0; k < n; ++k) {
    // As in the mixture, slots beyond the rows read become zeros.
    const bool read = k < static_cast<int>(values.size());
    record->propIds[k] = read ? values[k].prop : 0;
    record->fieldIds[k] = read ? values[k].field : 0;
    record->values[k] = read ? values[k].value : 0.0f;
  }
  return 0;
}

// Accepts null and partly built records, as long as the pointers not yet set are null.
void pdmMergeFreeMaterial(pdmMergeMaterialRecord* record) {
  if (!record) return;
  mergeFree(record->modelIds);
  mergeFree(record->modelSpecs);
  mergeFree(record->activeFlags);
  mergeFree(record->propIds);
  mergeFree(record->fieldIds);
  mergeFree(record->values);
  if (record->composite) {
    // The type tells what composite points to, so it must not change after the fetch, and these
    // cases must match the switch in pdmMergeGetMaterial. Types 1 and 2 own further arrays; the
    // others are a single block.
    switch (record->materialType) {
      case 1:
        freeLaminate(static_cast<pdmMergeLaminateRecord*>(record->composite));
        break;
      case 2:
        freeMixture(static_cast<pdmMergeMixtureRecord*>(record->composite));
        break;
      default:
        mergeFree(record->composite);
        break;
    }
  }
  mergeFree(record);
}

int pdmMergeGetMaterial(int id, pdmMergeMaterialRecord** record) {
  *record = nullptr;
  if (!mergeOpen()) return PDM_MERGE_STS_NO_MATERIAL;
  pdmMergeMaterialRecord* rec = nullptr;
  int sql = 0;
  try {
    KdbRef<Material> m;
    KdbResult r = lookupMaterial(m, id);
    if (r.isOk()) {
      rec = mergeAlloc<pdmMergeMaterialRecord>(1);
      if (!rec) return PDM_MERGE_STS_NO_MEMORY;
      // All pointers start as null, which is what lets pdmMergeFreeMaterial be called at each
      // failure below.
      std::memset(rec, 0, sizeof *rec);
      rec->id = m->id();
      copyText(rec->name, sizeof rec->name, m->name());
      copyText(rec->description, sizeof rec->description, m->description());
      rec->category = m->materialCategoryId();
      KdbRef<MaterialLinearity> linearity = m->materialLinearity();
      // 0 stands for a missing linearity, and likewise for directionality.
      rec->linearity = linearity.isNull() ? 0 : linearity->code();
      KdbRef<MaterialDirectionality> directionality = m->materialDirectionality();
      rec->directionality = directionality.isNull() ? 0 : directionality->code();
      rec->materialType = m->materialType();
      // The count must be stored before the fetch, which sizes its arrays from it.
      rec->modelCount = pdmMergeCountMatlConstModels(id);
      if (rec->modelCount > 0) {
        // A status here means that memory ran out; the whole record is dropped and *record stays
        // null.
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
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  // The nested calls wrote their own codes, so the code of the material lookup is set after them.
  DbLastSqlCode = sql;
  if (sql < 0) {
    // rec is still null when the lookup itself failed, and the release accepts that.
    pdmMergeFreeMaterial(rec);
    return DB_STS_MERGE_NO_RECORD;
  }
  if (!rec) return PDM_MERGE_STS_NO_MATERIAL;
  *record = rec;
  // The record already belongs to the caller at this point. If the composite fails, the status is
  // not 0 but *record is set and still has to be freed.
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
      // Other types have no composite, and the pointer stays null.
      return 0;
  }
}

int pdmMergeGetMaterialByName(const char* name, pdmMergeMaterialRecord** record) {
  // Reset so that a name not found cannot pick up the id of an earlier lookup.
  lastMaterialId = -1;
  if (!mergeOpen()) return PDM_MERGE_STS_NO_MATERIAL;
  int sql = 0;
  try {
    KdbRef<Material> m;
    // A null name is searched as an empty one.
    KdbResult r = kdbLookupKey(m, Materialname(name ? name : ""), mergeDatabase());
    if (r.isOk()) lastMaterialId = m->id();
    sql = r.SQLCode();
  } catch (...) {
    sql = DbCatchReturnZero();
  }
  DbLastSqlCode = sql;
  if (sql < 0) return DB_STS_MERGE_NO_RECORD;
  // No row is told apart from a failed query: the latter has already returned with its negative
  // code.
  if (lastMaterialId == -1) return PDM_MERGE_STS_NO_MATERIAL;
  return pdmMergeGetMaterial(lastMaterialId, record);
}

int pdmMergeCountMaterials() {
  if (!mergeOpen()) return 0;
  const int n = Material::getCount(mergeDatabase());
  DbLastSqlCode = 0;
  return n;
}

int pdmMergeMinMaterialId() {
  if (!mergeOpen()) return 0;
  Materialid key;
  KdbRef<Material> row;
  KdbResult r = Material::lookupMin(key, 0, row, mergeDatabase());
  DbLastSqlCode = r.SQLCode();
  // 0 means a closed database, no material or a failed lookup.
  return r.isOk() ? row->id() : 0;
}

int pdmMergeMaxMaterialId() {
  if (!mergeOpen()) return 0;
  Materialid key;
  KdbRef<Material> row;
  KdbResult r = Material::lookupMax(key, 0, row, mergeDatabase());
  DbLastSqlCode = r.SQLCode();
  return r.isOk() ? row->id() : 0;
}

int pdmMergeFirstMaterial() {
  // Drops the previous walk first, even if the database turns out to be closed.
  materialIter.empty();
  if (!mergeOpen()) return DB_STS_MERGE_NO_RECORD;
  KdbResult r = Material::initIterator(materialIter, Materialid(), 0, mergeDatabase());
  DbLastSqlCode = r.SQLCode();
  return r.SQLCode();
}

namespace {
// Advances the material walk; false at the end (the walk emptied) or on a failure.
bool nextMaterial(KdbRef<Material>& m) {
  if (!mergeOpen()) return false;
  KdbResult r = materialIter.next(m);
  if (r.value() == kdbEndOfCursor) {
    materialIter.empty();
    // Recoded so that callers see the end of the walk as code 100, like a row not found.
    r = KdbResult(kdbNotFound, 100);
  }
  DbLastSqlCode = r.SQLCode();
  return r.SQLCode() == 0 && r.isOk();
}
}  // namespace

// The caller frees the returned record with pdmMergeFreeMaterial. Null stands for the end of the
// walk as well as for a failed fetch.
pdmMergeMaterialRecord* pdmMergeNextMaterial() {
  KdbRef<Material> m;
  if (!nextMaterial(m)) return nullptr;
  lastMaterialId = m->id();
  pdmMergeMaterialRecord* record = nullptr;
  if (pdmMergeGetMaterial(lastMaterialId, &record) != 0) {
    // The record is set if just its composite failed and null otherwise; the release handles both.
    pdmMergeFreeMaterial(record);
    return nullptr;
  }
  return record;
}

int pdmMergeNextMaterialName(char* name) {
  KdbRef<Material> m;
  if (!nextMaterial(m)) return 1;
  // The buffer must hold 32 bytes: at most 31 characters and the terminator.
  copyText(name, 32, m->name());
  return 0;
}
