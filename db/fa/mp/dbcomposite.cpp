// Composite definitions by material name.
#include "db/fa/mp/dbcomposite.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/mprows.h"
#include "db/pref/dbaccess.h"
#include "db/util/dbsession.h"
#include "db/util/dbstatus.h"
#include "platform/kdb/kdb.h"

namespace {

// Reads and writes composite definitions by material name: Halpin-Tsai data, short-fiber data,
// mixture components and laminate layers. Each call first turns the name into a Material through
// compLookupName and then works on the rows that refer to it. Outside the layer reads, results
// pass through compStatus for readers and compWriteStatus for writers, the latter undoing the open
// unit of work on a database failure. No commit is issued here, so finishing the unit of work is
// up to the caller.
constexpr int compStsNoComponents = 13000086;

// The name as a 32-byte key text (at most 31 characters).
std::string compKeyName(const char* name) {
  if (!name) return std::string();
  // Stops after 31 characters, so a padded slot without a terminator can be read too.
  std::size_t n = 0;
  while (n < 31 && name[n] != '\0') ++n;
  return std::string(name, n);
}

// A name slot of the mixture arrays: at most 31 characters, trailing blanks
// of the padding dropped.
std::string compSlotName(const char* slot) {
  std::string n = compKeyName(slot);
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

// Names are cut to 31 characters, so two longer names that share those find the same material.
KdbResult compLookupName(KdbRef<Material>& material, const char* name) {
  return kdbLookupKey(material, Materialname(compKeyName(name).c_str()), Db::m_current);
}

bool compMissing(const KdbResult& r) { return mpRowMissing(r); }

// Status of a lookup or read step: 100 -> 13000120, other codes by the frame.
int compStatus(const KdbResult& r, const char* abortText) {
  if (r.isOk()) return 0;
  if (compMissing(r)) {
    // Not found is answered here, ahead of DB_ACCESS_STATUS, and leaves its code in DbLastSqlCode.
    DbLastSqlCode = DB_SQL_NOT_FOUND;
    return DB_STS_MATERIAL_NOT_FOUND;
  }
  return DB_ACCESS_STATUS(r.SQLCode(), abortText, abortText, DB_STS_MATERIAL_NOT_FOUND);
}

// Writers: a database failure first undoes the open unit of work.
int compWriteStatus(const KdbResult& r, const char* abortText) {
  // Only a negative code undoes the unit of work, and with it all earlier changes made in it. Not
  // found leaves it open.
  if (!r.isOk() && !compMissing(r) && r.SQLCode() < 0) (void)dbUndo();
  return compStatus(r, abortText);
}

// Fills a 32-byte slot of the mixture arrays. "Epoxy" gives 5 letters and 27 blanks; a name of 32
// characters or more fills the slot without a terminator.
void compPutName(char* slot, const KdbString& name) {
  std::memset(slot, ' ', 32);
  std::memcpy(slot, name.c_str(), std::min<std::size_t>(name.length(), 32));
}

// Writes a terminated name of at most 31 characters, so out must hold 32 bytes.
void compCopyName(char* out, const KdbRef<Material>& m) {
  const KdbString& n = m->name();
  const std::size_t len = std::min<std::size_t>(n.length(), 31);
  std::memcpy(out, n.c_str(), len);
  out[len] = '\0';
}

// Reads one layer for each given id; Key decides which id of the layer is matched. An id without a
// layer leaves its two elements unwritten, so callers can preset them to recognise it. The undo
// flag decides whether a failing fetch also drops the open unit of work.
template <class Key>
int compLayers(const char* name, int n, const int* ids, float* thicknesses, float* orientations, bool undo) {
  KdbRef<Material> material;
  KdbResult r = compLookupName(material, name);
  DbLastSqlCode = r.SQLCode();
  if (compMissing(r)) return DB_STS_MATERIAL_NOT_FOUND;
  if (!r.isOk() || n <= 0) return 0;
  for (int i = 0; i < n; ++i) {
    Key key;
    r = key.setFieldRef(0, material);
    if (r.isOk()) r = key.setField(1, ids[i]);
    KdbIter<LaminateLayer1> it;
    // Material and id are both set in the key before the selection; only the first layer found is
    // used.
    if (r.isOk()) r = LaminateLayer1::initIterator(it, key, 2);
    KdbRef<LaminateLayer1> layer;
    if (r.isOk()) r = it.next(layer);
    // Emptied before the result is examined, so that none of the exits below leaves the selection
    // open.
    it.empty();
    if (r.isOk()) {
      thicknesses[i] = static_cast<float>(layer->thickness());
      orientations[i] = static_cast<float>(layer->orientation());
      continue;
    }
    if (compMissing(r) || r.SQLCode() >= 0) continue;
    if (undo) (void)dbUndo();
    return DB_ACCESS_STATUS(r.SQLCode(), "DbAbort during select - LaminateLayer",
                            "DbAbort during select - LaminateLayer", 0);
  }
  DbLastSqlCode = 0;
  return 0;
}

}  // namespace

// A material without a Halpin-Tsai row gives the same status as an unknown name. Outputs are
// written only after both look-ups succeed, and a null fiber or matrix reference yields an empty
// name. The two name buffers need 32 bytes each, aspectRatios 2 elements and empiricalFactors 9.
int DbGetCompHalpinTsai(const char* name, int* iopt, char* fiberName, char* matrixName, float* fiberVolFraction,
                        float* matrixVolFraction, int* theory, int* override, float* aspectRatios,
                        float* empiricalFactors) {
  try {
    KdbRef<Material> material;
    KdbResult r = compLookupName(material, name);
    if (const int st = compStatus(r, "DbAbort during select - material")) return st;
    KdbRef<HalpinTsai> h;
    r = HalpinTsai::lookup(h, material);
    if (const int st = compStatus(r, "DbAbort during select - halpin_tsai")) return st;
    *iopt = h->iopt();
    const KdbRef<Material> fiber = h->fiberMaterial();
    const KdbRef<Material> matrix = h->matrixMaterial();
    if (fiber.isNull())
      fiberName[0] = '\0';
    else
      compCopyName(fiberName, fiber);
    if (matrix.isNull())
      matrixName[0] = '\0';
    else
      compCopyName(matrixName, matrix);
    *fiberVolFraction = h->fiberVolFraction();
    *matrixVolFraction = h->matrixVolFraction();
    *theory = h->theory();
    *override = h->override();
    aspectRatios[0] = h->aspectRatio1();
    aspectRatios[1] = h->aspectRatio2();
    const KdbFixedArray<float> factors = h->empiricalFactors();
    for (int i = 0; i < 9; ++i) empiricalFactors[i] = factors.get(i);
    DbLastSqlCode = 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Resolves all three names before touching a row, so an unknown fiber or matrix changes nothing.
// The existing row is updated, or one is inserted if there is none. aspectRatios must hold 2
// values and empiricalFactors 9.
int DbSetCompHalpinTsai(const char* name, int iopt, const char* fiberName, const char* matrixName,
                        float fiberVolFraction, float matrixVolFraction, int theory, int override,
                        const float* aspectRatios, const float* empiricalFactors) {
  KdbRef<Material> material, fiber, matrix;
  KdbResult r = compLookupName(material, name);
  if (r.isOk()) r = compLookupName(fiber, fiberName);
  if (r.isOk()) r = compLookupName(matrix, matrixName);
  KdbRef<HalpinTsai> h;
  if (r.isOk()) {
    r = HalpinTsai::lookup(h, material);
    // Only not found leads to an insert; any other failure skips the block below and is reported
    // at the end.
    if (compMissing(r)) r = HalpinTsai::insert(h, material);
  }
  if (r.isOk()) {
    (void)h->set_iopt(static_cast<short>(iopt));
    (void)h->set_fiberMaterial(fiber);
    (void)h->set_matrixMaterial(matrix);
    (void)h->set_fiberVolFraction(fiberVolFraction);
    (void)h->set_matrixVolFraction(matrixVolFraction);
    (void)h->set_theory(theory);
    (void)h->set_override(static_cast<short>(override));
    (void)h->set_aspectRatio1(aspectRatios[0]);
    (void)h->set_aspectRatio2(aspectRatios[1]);
    KdbFixedArray<float> factors = h->empiricalFactors();
    for (int i = 0; i < 9; ++i) (void)factors.set(i, empiricalFactors[i]);
    r = h.update();
  }
  return compWriteStatus(r, "DbAbort during insert - halpin_tsai");
}

// Both look-ups share one check, so an unknown material and one without a short-fiber row look
// alike to the caller. componentName is left as it was when the row refers to no component, unlike
// the names of DbGetCompHalpinTsai.
int DbGetCompShortFiber(const char* name, char* componentName, int* numberDimensions, int* numberIterations,
                        float* thetaAv, float* sigTheta, float* phiAv, float* sigPhi, float* rho) {
  try {
    KdbRef<Material> material;
    KdbResult r = compLookupName(material, name);
    KdbRef<ShortFiber> s;
    if (r.isOk()) r = ShortFiber::lookup(s, material);
    if (const int st = compStatus(r, "DbAbort during select - short_fiber, material")) return st;
    *numberDimensions = s->numberDimensions();
    *numberIterations = s->numberIterations();
    *thetaAv = s->thetaAv();
    *sigTheta = s->sigTheta();
    *phiAv = s->phiAv();
    *sigPhi = s->sigPhi();
    *rho = s->rho();
    const KdbRef<Material> component = s->componentMaterial();
    DbLastSqlCode = 0;
    if (!component.isNull()) compCopyName(componentName, component);
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Replaces the row by removing and inserting it, where DbSetCompHalpinTsai updates in place. Both
// names are resolved first, so an unknown component leaves the old row alone.
int DbSetCompShortFiber(const char* name, const char* componentName, int numberDimensions, int numberIterations,
                        float thetaAv, float sigTheta, float phiAv, float sigPhi, float rho) {
  try {
    KdbRef<Material> material, component;
    KdbResult r = compLookupName(material, name);
    if (r.isOk()) r = compLookupName(component, componentName);
    if (const int st = compWriteStatus(r, "DbAbort during select - short_fiber, material")) return st;
    KdbRef<ShortFiber> s;
    r = ShortFiber::lookup(s, material);
    if (r.isOk()) r = s.remove();
    // No old row means nothing to remove. Without this reset, the first definition for a material
    // would end as not found.
    if (compMissing(r)) r = KdbResult();
    if (const int st = compWriteStatus(r, "DbAbort during delete - short_fiber")) return st;
    r = ShortFiber::insert(s, material);
    if (r.isOk()) {
      (void)s->set_componentMaterial(component);
      (void)s->set_numberDimensions(numberDimensions);
      (void)s->set_numberIterations(numberIterations);
      (void)s->set_thetaAv(thetaAv);
      (void)s->set_sigTheta(sigTheta);
      (void)s->set_phiAv(phiAv);
      (void)s->set_sigPhi(sigPhi);
      (void)s->set_rho(rho);
      r = s.update();
    }
    if (const int st = compWriteStatus(r, "DbAbort during insert - short_fiber")) return st;
    DbLastSqlCode = 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Fills up to n components into parallel arrays, with 32 characters and three orientations each:
// index 2 starts at names + 64 and orientations[6]. The number read is not returned, and slots
// beyond it stay as the caller left them.
int DbGetCompMixture(const char* name, int n, char* names, float* volFractions, float* orientations) {
  try {
    KdbRef<Material> material;
    KdbResult r = compLookupName(material, name);
    if (const int st = compStatus(r, "DbAbort during select - material")) return st;
    // Created at the first use and kept for the run; every use selects afresh.
    static KdbIter<MixComponent> it;
    MixComponentm_cS key;
    r = key.setFieldRef(0, material);
    if (r.isOk()) r = MixComponent::initIterator(it, key, 1);
    if (const int st = compStatus(r, "DbAbort during open cursor")) return st;
    int i = 0;
    KdbRef<MixComponent> c;
    for (;;) {
      r = it.next(c);
      if (!r.isOk()) break;
      volFractions[i] = c->volFraction();
      orientations[3 * i] = c->orientation1();
      orientations[3 * i + 1] = c->orientation2();
      orientations[3 * i + 2] = c->orientation3();
      const KdbRef<Material> m = c->componentMaterial();
      if (m.isNull())
        std::memset(names + 32 * i, ' ', 32);
      else
        compPutName(names + 32 * i, m->name());
      // Tested after a row has been stored, so n must be at least 1.
      if (++i >= n) break;
    }
    // The static iterator outlives the call, so its selection is released here.
    it.empty();
    // Not found is the normal end of the rows and no failure.
    if (!r.isOk() && !compMissing(r)) {
      if (const int st = compStatus(r, "DbAbort during fetch")) return st;
    }
    DbLastSqlCode = 0;
    if (i == 0) return compStsNoComponents;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Replaces the whole mixture: the old rows are removed, then each slot is inserted, and n of 0
// just clears it. An unknown component name partway through returns without an undo, because not
// found does not trigger one in compWriteStatus; the removal and earlier inserts then remain in
// the open unit of work for the caller to undo.
int DbSetCompMixture(const char* name, int n, const char* names, const float* volFractions, const float* orientations) {
  try {
    KdbRef<Material> material;
    KdbResult r = compLookupName(material, name);
    if (const int st = compWriteStatus(r, "DbAbort during select - material")) return st;
    r = mpRemoveRowsOf<MixComponent, MixComponentm_cS>(material);
    if (const int st = compWriteStatus(r, "DbAbort during delete - mix_component")) return st;
    for (int i = 0; i < n; ++i) {
      KdbRef<Material> component;
      // Dropping the padding lets the blank-filled names from DbGetCompMixture be passed back in.
      r = compLookupName(component, compSlotName(names + 32 * i).c_str());
      if (const int st = compWriteStatus(r, "DbAbort during select - material")) return st;
      KdbRef<MixComponent> c;
      // Component numbers count from 1, so slot 0 becomes component 1.
      r = MixComponent::insert(c, material, i + 1);
      if (r.isOk()) {
        (void)c->set_componentMaterial(component);
        (void)c->set_volFraction(volFractions[i]);
        (void)c->set_orientation1(orientations[3 * i]);
        (void)c->set_orientation2(orientations[3 * i + 1]);
        (void)c->set_orientation3(orientations[3 * i + 2]);
        r = c.update();
      }
      if (const int st = compWriteStatus(r, "DbAbort during insert - mix_component")) return st;
    }
    DbLastSqlCode = 0;
  }
  DB_CATCH_RETURN_ZERO
  return 0;
}

// Matches by layer id, and a failing fetch undoes the open unit of work.
int DbGetCompLayers(const char* name, int n, const int* layerIds, float* thicknesses, float* orientations) {
  return compLayers<LaminateLayer1m_li>(name, n, layerIds, thicknesses, orientations, true);
}

// Matches by ply id, and a failing fetch leaves the unit of work to the caller.
int DbGetCompLayersByPly(const char* name, int n, const int* plyIds, float* thicknesses, float* orientations) {
  return compLayers<LaminateLayer1m_gi>(name, n, plyIds, thicknesses, orientations, false);
}
