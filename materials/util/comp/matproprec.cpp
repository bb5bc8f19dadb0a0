/*
 * Turns the stored property values of a material into a 120-word record with the dependent words
 * filled in. matPropBuild does the work behind the record functions: it sends constants to the
 * record and unevaluated field ids to a parallel flag record, completes the record by
 * directionality and finally replaces undefined words by 0. For composites MAT_CHECK_CONSTITUENTS
 * walks the constituents and builds their records through MAT_BUILD_CONSTITUENT_RECORD, which
 * starts no walk of its own. MatSetFieldServices must have been called beforehand if fields are to
 * be evaluated rather than flagged.
 */
#include "materials/util/comp/matproprec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/field/dbfield.h"
#include "db/fa/mp/dbcomposite.h"
#include "db/fa/mp/dblaminate.h"
#include "db/fa/mp/dbmaterial.h"
#include "db/fa/mp/dbmatlmodel.h"
#include "db/fa/mp/dbmatmodify.h"
#include "materials/util/comp/matcomplete.h"
#include "materials/util/comp/matmsg.h"
#include "materials/util/comp/matworkstack.h"
#include "materials/util/comp/matnull.h"

namespace {

const MatFieldServices* gMatPropFieldServices = nullptr;

constexpr int kMatPropElasticCodes[] = {1, 12101, 12109, 12110, 12116, 12118, 12125};

std::string matPropText(const char* text) { return MatTrimName(text, 256); }

std::string matPropFieldName(int fieldId) {
  char name[256] = {};
  int object = 0;
  if (DbFGetFieldName(fieldId, name, &object) != 0) return std::to_string(fieldId);
  return matPropText(name);
}

// "NU31" under the analysis codes that name the third Poisson's ratio so,
// else "NU13".
const char* matPropThirdPoisson() {
  char code[256] = {};
  if (DbFGetDefaultAnalysisCode(code) != 0) return "NU13";
  const std::string name = matPropText(code);
  for (const char* n : {"TKV.Stavrik", "COSMIC/STAVRIK", "VOSK", "VOSK K5"})
    if (name == n) return "NU31";
  return "NU13";
}

std::string matPropPad(const std::string& s) {
  std::string out = s.substr(0, 32);
  out.resize(32, ' ');
  return out;
}

void matPropReportInvalid(const char* name, int directionality, int category, int index) {
  static const char* const groups[] = {
      "engineering constant",          "elasticity matrix term",         "2D stiffness term",
      "thermal expansion coefficient", "moisture expansion coefficient", "thermal conductivity"};
  char dir[32];
  MAT_DIRECTIONALITY_NAME(directionality, dir, 32);
  const std::string dirText(dir, 32);
  const std::string group = category >= 1 && category <= 6 ? groups[category - 1] : "";
  const std::string a = dirText, b = matPropPad(name), c = matPropPad(group),
                    d = matPropPad(MatInvalidPropName(category, index, directionality));
  (void)MatPost(28003080, 2, {a.c_str(), b.c_str(), c.c_str(), d.c_str()});
}

// fieldDefined tells that elastic data depend on a field, in the material or in a constituent;
// nonConstant also covers the thermal, moisture and conductivity groups and four single words.
// Both stay 0 when matPropBuild returns early.
struct MatPropBuild {
  int fieldDefined = 0;
  int nonConstant = 0;
};

// Returns 1 only when a field evaluation fails or the directionality is not 1 to 5. Incomplete or
// missing elastic data are reported if messages is set, yet the record is still delivered with
// result 0.
int matPropBuild(const char* name, int directionality, const int* propIds, const int* fieldIds, const float* values,
                 int count, int messages, int elastic, MatPropRecord* record, int method, bool walk,
                 MatPropBuild* out) {
  MatPropRecord flags;
  MatFillNull(record->w, MAT_RECORD_WORDS);
  MatFillNull(flags.w, MAT_RECORD_WORDS);
  // The temperature for field evaluation is taken from word 1, but only if that is the first entry
  // and a constant (field id below 1); otherwise 0 is used.
  const float temperature = (count > 0 && propIds[0] == 1 && fieldIds[0] < 1) ? values[0] : 0.0f;
  int fieldCount = 0;
  bool evaluated = false;
  for (int i = 0; i < count; ++i) {
    const int w = propIds[i];
    if (w < 1 || w > MAT_RECORD_WORDS) continue;
    if (fieldIds[i] < 1) {
      record->word(w) = values[i];
      continue;
    }
    int kind = 0;
    const MatFieldServices* fs = gMatPropFieldServices;
    // A field is evaluated on the spot only with services installed and kind 1. Otherwise its id
    // goes to flags while the word in record stays undefined, the pair of conditions by which the
    // completion recognises a field-defined word.
    if (fs && fs->kind && fs->evaluate && fs->kind(fieldIds[i], &kind) == 0 && kind == 1) {
      float v = 0.0f;
      if (fs->evaluate(fieldIds[i], temperature, &v) != 0) {
        const std::string field = matPropFieldName(fieldIds[i]);
        (void)MatPost(28004438, 4, {field.c_str()});
        return 1;
      }
      record->word(w) = v;
      evaluated = true;
    } else {
      flags.word(w) = static_cast<float>(fieldIds[i]);
      ++fieldCount;
    }
  }
  // At most one of these messages is posted. Fields left unevaluated come first; the other two
  // cover fields evaluated at temperature 0, because word 1 was not the first entry or was itself
  // a field.
  if (fieldCount > 0)
    (void)MatPost(28004437, 3, {name});
  else if (evaluated && count > 0 && propIds[0] != 1)
    (void)MatPost(28004435, 7, {name});
  else if (evaluated && count > 0 && propIds[0] == 1 && fieldIds[0] >= 1)
    (void)MatPost(28004436, 7, {name});

  int constFieldDefined = 0, constNonConstant = 0;
  if (walk && method >= MAT_METHOD_LAMINATE && method <= MAT_METHOD_SHORT_FIBRE)
    (void)MAT_CHECK_CONSTITUENTS(name, method, *record, &constFieldDefined, &constNonConstant);

  bool scalarField = false;
  for (int w : {1, 16, 23, 30})
    if (MatIsNullReal(record->word(w)) && !MatIsNullReal(flags.word(w))) scalarField = true;

  MatCompletion c;
  int result;
  switch (directionality) {
    case 1:
      result = MAT_COMPLETE_ISO(record->w, flags.w, &c);
      break;
    case 2:
      result = MAT_COMPLETE_ORTHO(record->w, flags.w, &c);
      break;
    case 3:
      result = MAT_COMPLETE_ANISO(record->w, flags.w, &c);
      break;
    case 4:
      result = MAT_COMPLETE_2DORTHO(record->w, flags.w, &c);
      break;
    case 5:
      result = MAT_COMPLETE_2DANISO(record->w, flags.w, &c);
      break;
    default:
      (void)MatPost(28003083, 4, {name});
      return 1;
  }
  out->fieldDefined = (c.fieldElastic > 0 || constFieldDefined) ? 1 : 0;
  out->nonConstant = (c.fieldElastic > 0 || c.fieldThermal > 0 || c.fieldMoisture > 0 || c.fieldConductivity > 0 ||
                      scalarField || constFieldDefined || constNonConstant)
                         ? 1
                         : 0;
  // A partly given group is reported in any case. Missing or underivable elastic data are not
  // reported when a field defines them, as there are no numbers yet to derive the matrices from.
  if (messages) {
    if (result == MAT_COMPLETE_PARTIAL)
      matPropReportInvalid(name, directionality, c.category, c.index);
    else if (result == MAT_COMPLETE_NO_ELASTIC && elastic && !out->fieldDefined)
      (void)MatPost(28003081, 2, {name});
    else if (result == MAT_COMPLETE_FAILED && !out->fieldDefined)
      (void)MatPost(28003082, 2, {name});
  }
  // Must come last: the tests above and the completion tell a missing word from a true 0 only by
  // the undefined pattern.
  for (float& v : record->w)
    if (MatIsNullReal(v)) v = 0.0f;
  return 0;
}

// One material's property values.
struct MatPropValues {
  std::vector<int> ids, fields;
  std::vector<float> values;
};

int matPropReadValues(int materialId, MatPropValues* v) {
  int n = 0;
  int st = DbGetMaterialPropValueCount(materialId, &n);
  if (st == DB_STS_MATL_PROP_VALUE_NOT_FOUND || n <= 0) return 0;
  if (st) return st;
  v->ids.resize(static_cast<size_t>(n));
  v->fields.resize(static_cast<size_t>(n));
  v->values.resize(static_cast<size_t>(n));
  return DbGetMaterialPropValue(materialId, v->ids.data(), v->fields.data(), v->values.data());
}

// One entry of the constituent walk.
struct MatPropWalkEntry {
  std::string name;
  int method;
  int count;
};

// Constituent names of one composite, 32 bytes each.
int matPropConstituentNames(const MatPropWalkEntry& e, std::vector<char>* names, int* n) {
  *n = 0;
  switch (e.method) {
    case MAT_METHOD_LAMINATE: {
      if (e.count <= 0) return 0;
      names->assign(static_cast<size_t>(e.count) * 32, ' ');
      std::vector<float> t(static_cast<size_t>(e.count)), a(static_cast<size_t>(e.count));
      int convention = 0, offsetFlag = 0;
      float offset = 0.0f;
      if (int st = DbGetLaminateByName(e.name.c_str(), e.count, names->data(), t.data(), a.data(), &convention, &offset,
                                       &offsetFlag))
        return st;
      *n = e.count;
      return 0;
    }
    case MAT_METHOD_MIXTURE: {
      if (e.count <= 0) return 0;
      names->assign(static_cast<size_t>(e.count) * 32, ' ');
      std::vector<float> f(static_cast<size_t>(e.count)), a(static_cast<size_t>(e.count) * 3);
      if (int st = DbGetCompMixture(e.name.c_str(), e.count, names->data(), f.data(), a.data())) return st;
      *n = e.count;
      return 0;
    }
    case MAT_METHOD_HALPIN_TSAI: {
      char fibre[32] = {}, matrix[32] = {};
      int geometry = 0, option = 0, user = 0;
      float vf = 0, vm = 0, ratios[2] = {}, xi[9] = {};
      if (int st = DbGetCompHalpinTsai(e.name.c_str(), &geometry, fibre, matrix, &vf, &vm, &option, &user, ratios, xi))
        return st;
      names->assign(64, ' ');
      std::memcpy(names->data(), fibre, strnlen(fibre, 32));
      std::memcpy(names->data() + 32, matrix, strnlen(matrix, 32));
      *n = 2;
      return 0;
    }
    case MAT_METHOD_SHORT_FIBRE: {
      char component[32] = {};
      int dim = 0, samples = 0;
      float t1 = 0, s1 = 0, t2 = 0, s2 = 0, rho = 0;
      if (int st = DbGetCompShortFiber(e.name.c_str(), component, &dim, &samples, &t1, &s1, &t2, &s2, &rho)) return st;
      names->assign(32, ' ');
      std::memcpy(names->data(), component, strnlen(component, 32));
      *n = 1;
      return 0;
    }
    default:
      // A negative result sets an unknown method apart from a database status, and the walk
      // chooses its message by the sign.
      return -1;
  }
}

}  // namespace

// Keeps the pointer, not a copy, so the services must outlive their use; null turns evaluation
// off. The former pointer is returned so that a caller can put it back.
const MatFieldServices* MatSetFieldServices(const MatFieldServices* services) {
  const MatFieldServices* previous = gMatPropFieldServices;
  gMatPropFieldServices = services;
  return previous;
}

// Only sets the flags, never clears them, so the caller must start both at 0.
void MAT_HAS_MODELS(const int* codes, int count, int* elastic, int* model10) {
  for (int i = 0; i < count; ++i) {
    if (std::find(std::begin(kMatPropElasticCodes), std::end(kMatPropElasticCodes), codes[i]) !=
        std::end(kMatPropElasticCodes))
      *elastic = 1;
    if (codes[i] == 10) *model10 = 1;
  }
}

// The all and none flags must start nonzero, as MAT_GET_PROP_RECORD only clears them. An elastic
// material clears noneElastic and a non-elastic one clears allElastic, so both at 0 mean a mixed
// set, and the user is asked whether to go on. Any answer but 1 makes the result 1; with report 0
// nothing is asked and anyElastic is left as it was.
int MAT_CHECK_MODEL_MIX(const MatModelFlags& models, int report, int* anyElastic) {
  if (!report) return 0;
  *anyElastic = models.noneElastic ? 0 : 1;
  const int mixed = 28003097, mixed10 = 28003098;
  if (!models.allElastic && !models.noneElastic && MatPost(mixed, 517, {"NULL"}) != 1) return 1;
  if (!models.allModel10 && !models.noneModel10 && MatPost(mixed10, 517, {"NULL"}) != 1) return 1;
  return 0;
}

// report works as a latch over a series of calls: a material without values, or with neither an
// elastic model nor model 10, sets it to 0, and later calls then deliver a zero record without
// reading the database. Those cases return 0, whereas 1 stands for a failure.
int MAT_GET_PROP_RECORD(int materialId, const char* name, int directionality, int method, int hasValues,
                        MatModelFlags* models, int* report, int* fieldDefined, MatPropRecord* record) {
  *fieldDefined = 0;
  if (!hasValues) {
    if (*report) {
      (void)MatPost(28003086, 2, {name});
      *report = 0;
    }
    std::fill(std::begin(record->w), std::end(record->w), 0.0f);
    return 0;
  }
  if (!*report) {
    std::fill(std::begin(record->w), std::end(record->w), 0.0f);
    return 0;
  }
  int n = 0;
  if (int st = DbGetMatlConstModelDefnCount(materialId, &n)) {
    (void)MatPost(st, 4);
    return 1;
  }
  if (n <= 0) {
    (void)MatPost(28003084, 4, {name});
    return 1;
  }
  int serial = 0;
  MemWordIndex base = 0;
  if (MAT_WORK_INT_STACK(&n, &serial, &base)) return 1;
  int* codes = MemElementAddress(base);
  const int readStatus = DbGetMatlConstModelDefn(materialId, codes);
  int elastic = 0, model10 = 0;
  if (readStatus == 0) MAT_HAS_MODELS(codes, n, &elastic, &model10);
  // The block is released before the read status is examined, so that the error return does not
  // leave it on the stack.
  const int release = -1;
  (void)MAT_WORK_INT_STACK(&release, &serial, &base);
  if (readStatus) {
    (void)MatPost(readStatus, 4);
    return 1;
  }
  if (elastic)
    models->noneElastic = 0;
  else
    models->allElastic = 0;
  if (model10)
    models->noneModel10 = 0;
  else
    models->allModel10 = 0;
  if (!elastic && !model10) {
    (void)MatPost(28003085, 2, {name});
    *report = 0;
    std::fill(std::begin(record->w), std::end(record->w), 0.0f);
    return 0;
  }
  MatPropValues v;
  if (int st = matPropReadValues(materialId, &v)) {
    (void)MatPost(st, 4);
    return 1;
  }
  MatPropBuild b;
  const int result = matPropBuild(name, directionality, v.ids.data(), v.fields.data(), v.values.data(),
                                  static_cast<int>(v.ids.size()), 1, elastic, record, method, true, &b);
  *fieldDefined = b.fieldDefined;
  if (b.nonConstant) (void)MatPost(28004437, 3, {name});
  return result;
}

int MAT_BUILD_PROP_RECORD(const char* name, int directionality, const int* propIds, const int* fieldIds,
                          const float* values, int count, int messages, int elastic, MatPropRecord* record, int method,
                          int* fieldDefined, int* nonConstant) {
  MatPropBuild b;
  const int st =
      matPropBuild(name, directionality, propIds, fieldIds, values, count, messages, elastic, record, method, true, &b);
  *fieldDefined = b.fieldDefined;
  *nonConstant = b.nonConstant;
  return st;
}

// The walk flag is false here. MAT_CHECK_CONSTITUENTS calls this for the constituents and queues
// nested composites itself; with the flag set, each of those would start a further walk inside the
// first.
int MAT_BUILD_CONSTITUENT_RECORD(const char* name, int directionality, const int* propIds, const int* fieldIds,
                                 const float* values, int count, int messages, int elastic, MatPropRecord* record,
                                 int method, int* fieldDefined, int* nonConstant) {
  MatPropBuild b;
  const int st = matPropBuild(name, directionality, propIds, fieldIds, values, count, messages, elastic, record, method,
                              false, &b);
  *fieldDefined = b.fieldDefined;
  *nonConstant = b.nonConstant;
  return st;
}

// Breadth-first walk over a growing list: a composite constituent is appended and its own
// constituents are looked at in a later round. Constituents that cannot be found or read are
// passed over, and the result is 0 in all cases, so the findings are in the two flags alone.
int MAT_CHECK_CONSTITUENTS(const char* name, int method, const MatPropRecord& record, int* fieldDefined,
                           int* nonConstant) {
  *fieldDefined = 0;
  *nonConstant = 0;
  // Word 40 holds the number of plies or components. If undefined it rounds to -917, and in a
  // finished record it is then 0; both lead matPropConstituentNames to return no names.
  auto countOf = [](int m, const MatPropRecord& r) {
    if (m == MAT_METHOD_LAMINATE || m == MAT_METHOD_MIXTURE) return static_cast<int>(std::lround(r.word(40)));
    return m == MAT_METHOD_HALPIN_TSAI ? 2 : 1;
  };
  if (method < MAT_METHOD_LAMINATE || method > MAT_METHOD_SHORT_FIBRE) return 0;
  std::vector<MatPropWalkEntry> list;
  list.reserve(100);
  list.push_back({MatTrimName(name), method, countOf(method, record)});
  for (size_t e = 0; e < list.size(); ++e) {
    std::vector<char> names;
    int n = 0;
    // A copy, because push_back below may move the list and leave a reference dangling.
    const MatPropWalkEntry entry = list[e];
    const int st = matPropConstituentNames(entry, &names, &n);
    if (st) {
      (void)MatPost(st < 0 ? 28004425 : 28004426, 4, {entry.name.c_str()});
      continue;
    }
    MAT_SORT_UNIQUE_NAMES(names.data(), &n);
    for (int i = 0; i < n; ++i) {
      std::string cname = MatTrimName(names.data() + static_cast<size_t>(i) * 32);
      if (cname.rfind("m:", 0) == 0) cname.erase(0, 2);
      int id = 0, category = 0, linearity = 0, dir = 0, type = 0, hasValues = 0;
      if (cname.empty() || DbGetMaterialIdByName(cname.c_str(), &id) != 0) continue;
      if (DbFGetMaterialFull(id, 0, nullptr, &category, &linearity, &dir, 0, nullptr, &type, &hasValues) != 0) continue;
      MatPropValues v;
      if (matPropReadValues(id, &v) != 0) continue;
      const int cmethod = category == MAT_CATEGORY_COMPOSITE ? type : 0;
      MatPropRecord r;
      int fd = 0, nc = 0;
      if (MAT_BUILD_CONSTITUENT_RECORD(cname.c_str(), dir, v.ids.data(), v.fields.data(), v.values.data(),
                                       static_cast<int>(v.ids.size()), 0, 1, &r, cmethod, &fd, &nc) != 0)
        continue;
      if (cmethod >= MAT_METHOD_LAMINATE && cmethod <= MAT_METHOD_SHORT_FIBRE)
        list.push_back({cname, cmethod, countOf(cmethod, r)});
      // Nothing can add to this result, so the walk ends. A merely non-constant constituent lets
      // it go on, since a later one may still be field-defined.
      if (fd) {
        *fieldDefined = 1;
        *nonConstant = 1;
        return 0;
      }
      if (nc) *nonConstant = 1;
    }
  }
  return 0;
}

// Fills exactly length bytes and writes no terminator: code 1 with length 32 gives the 9 letters
// of isotropic and 23 blanks, an unknown code 32 blanks.
void MAT_DIRECTIONALITY_NAME(int code, char* text, int length) {
  static const char* const names[] = {"isotropic", "orthotropic", "anisotropic", "2D orthotropic", "2D anisotropic"};
  const char* s = code >= 1 && code <= 5 ? names[code - 1] : "";
  const int n = std::min(length, static_cast<int>(std::strlen(s)));
  std::memcpy(text, s, static_cast<size_t>(n));
  std::memset(text + n, ' ', static_cast<size_t>(length - n));
}

void MAT_COPY_NULL_AS_ZERO(const float* source, float* target, int n) {
  for (int i = 0; i < n; ++i) target[i] = MatIsNullReal(source[i]) ? 0.0f : source[i];
}

// Gives the position counted from 1, or 0 if absent: 7 in the list 4, 7, 7 gives 2.
int MAT_FIND_INT(int value, const int* list, int n) {
  for (int i = 0; i < n; ++i)
    if (list[i] == value) return i + 1;
  return 0;
}

// Compares all 32 bytes, so the same name padded with blanks in one slot and nulls in another
// counts as two. The survivors are packed to the front in ascending order; slots beyond the new
// count keep their old bytes.
void MAT_SORT_UNIQUE_NAMES(char* names, int* count) {
  const int n = *count;
  if (n <= 1) return;
  std::vector<std::string> v;
  v.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v.emplace_back(names + static_cast<size_t>(i) * 32, 32);
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  for (size_t i = 0; i < v.size(); ++i) std::memcpy(names + i * 32, v[i].data(), 32);
  *count = static_cast<int>(v.size());
}

// index is the place within the group in message order, not a word number; an index or category
// out of range gives an empty text.
std::string MatInvalidPropName(int category, int index, int directionality) {
  static const char* const eng[] = {"E11", "E22", "E33", "NU12", "NU23", "", "G12", "G23", "G31", ""};
  // The upper left 3 by 3 block comes first, then the lower right one, then the coupling terms, so
  // index 7 is C44 and index 13 is C14.
  static const char* const c6[] = {"C11", "C12", "C13", "C22", "C23", "C33", "C44", "C45", "C46", "C55", "C56",
                                   "C66", "C14", "C15", "C16", "C24", "C25", "C26", "C34", "C35", "C36"};
  static const char* const q[] = {"Q11", "Q12", "Q13", "Q22", "Q23", "Q33"};
  static const char* const alpha[] = {"ALPHA11", "ALPHA22", "ALPHA33", "ALPHA12", "ALPHA23", "ALPHA31"};
  static const char* const beta[] = {"BETA11", "BETA22", "BETA33", "BETA12", "BETA23", "BETA31"};
  static const char* const kappa[] = {"KAPPA11", "KAPPA12", "KAPPA13", "KAPPA22", "KAPPA23", "KAPPA33"};
  switch (category) {
    case 1:
      if (index < 1 || index > 10) return "";
      if (directionality == 1 && index == 1) return "E";
      if (directionality == 1 && index == 4) return "NU";
      if (index == 6 || index == 10) return matPropThirdPoisson();
      return eng[index - 1];
    case 2:
      return index >= 1 && index <= 21 ? c6[index - 1] : "";
    case 3:
      return index >= 1 && index <= 6 ? q[index - 1] : "";
    case 4:
      return index >= 1 && index <= 6 ? alpha[index - 1] : "";
    case 5:
      return index >= 1 && index <= 6 ? beta[index - 1] : "";
    case 6:
      return index >= 1 && index <= 6 ? kappa[index - 1] : "";
    default:
      return "";
  }
}

int MatConstituentHead::method() const { return category == MAT_CATEGORY_COMPOSITE ? type : 0; }

// Posts its own message and returns 1 on any failure. notFoundCode lets the caller choose the
// message for a missing material; any other status is used as the message code itself.
int MatReadConstituentHead(int id, int notFoundCode, MatConstituentHead* head) {
  const int st = DbFGetMaterialFull(id, 32, head->name, &head->category, &head->linearity, &head->directionality, 0,
                                    nullptr, &head->type, &head->hasValues);
  if (st == DB_STS_MATERIAL_NOT_FOUND) {
    const std::string text = std::to_string(id);
    (void)MatPost(notFoundCode, 4, {text.c_str()});
    return 1;
  }
  if (st) {
    (void)MatPost(st, 4);
    return 1;
  }
  return 0;
}
