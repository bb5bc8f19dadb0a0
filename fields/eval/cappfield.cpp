// The application field object.
#include "fields/eval/cappfield.h"

#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "db/fa/field/dbfield.h"

namespace {

// One less than the size of m_name, leaving a byte for the terminator.
constexpr int cAppFieldNameMax = 31;

// Copies at most 31 characters of text into a 32-byte name.
void cAppFieldCopyName(char* name, const char* text) {
  // Null counts as empty text. Longer text is cut without notice, so two names that agree in their
  // first 31 characters become the same.
  size_t n = text ? std::strlen(text) : 0;
  if (n > static_cast<size_t>(cAppFieldNameMax)) n = cAppFieldNameMax;
  if (n) std::memcpy(name, text, n);
  name[n] = '\0';
}

}  // namespace

cAppField::cAppField() { clear(); }

// Runs the default constructor first, so the members are defined before they are overwritten.
cAppField::cAppField(const cAppField& other) : cAppField() { copyFrom(other); }

// The self-assignment test also keeps memcpy in copyFrom from getting the same buffer as source
// and target, which it does not allow.
cAppField& cAppField::operator=(const cAppField& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

cAppField::~cAppField() = default;

// Part of a set that has to be kept in step: a new data member belongs here, in copyFrom and in
// the list of dump.
void cAppField::clear() {
  m_ErrStatus = m_id = 0;
  m_name[0] = '\0';
  m_fieldObject = m_fieldDefnType = m_fieldType = m_cidType = m_entityType = m_entityId = 0;
  m_extrapolationOption = m_cid = m_nvar = m_ivar1 = m_ivar2 = m_ivar3 = m_dvar = 0;
  m_fn1_size = m_fn2_size = m_fn3_size = m_linear_defn = 0;
  m_nbr_xvals = m_nbr_yvals = m_nbr_zvals = m_nbr_dvals = 0;
}

// The status is copied along with the definition, so a copy of a field whose read failed reports
// the same error.
void cAppField::copyFrom(const cAppField& o) {
  m_id = o.m_id;
  m_fieldObject = o.m_fieldObject;
  m_fieldDefnType = o.m_fieldDefnType;
  m_fieldType = o.m_fieldType;
  m_cidType = o.m_cidType;
  m_entityType = o.m_entityType;
  m_entityId = o.m_entityId;
  m_extrapolationOption = o.m_extrapolationOption;
  m_cid = o.m_cid;
  m_nvar = o.m_nvar;
  m_ivar1 = o.m_ivar1;
  m_ivar2 = o.m_ivar2;
  m_ivar3 = o.m_ivar3;
  m_dvar = o.m_dvar;
  m_fn1_size = o.m_fn1_size;
  m_fn2_size = o.m_fn2_size;
  m_fn3_size = o.m_fn3_size;
  m_linear_defn = o.m_linear_defn;
  m_nbr_xvals = o.m_nbr_xvals;
  m_nbr_yvals = o.m_nbr_yvals;
  m_nbr_zvals = o.m_nbr_zvals;
  m_nbr_dvals = o.m_nbr_dvals;
  m_ErrStatus = o.m_ErrStatus;
  std::memcpy(m_name, o.m_name, sizeof m_name);
}

// id comes by value, which lets setByName pass m_id although clear sets that member to 0 before
// the read.
int cAppField::readById(int id) {
  clear();
  m_ErrStatus =
      dbGetField(id, m_name, &m_fieldObject, &m_fieldType, &m_entityType, &m_entityId, &m_extrapolationOption,
                 &m_cidType, &m_cid, &m_fieldDefnType, &m_dvar, &m_nvar, &m_ivar1, &m_ivar2, &m_ivar3, &m_fn1_size,
                 &m_fn2_size, &m_fn3_size, &m_linear_defn, &m_nbr_dvals, &m_nbr_xvals, &m_nbr_yvals, &m_nbr_zvals);
  // The requested id is stored even when the read failed, so getId alone does not show that the
  // field exists; the status has to be checked.
  m_id = id;
  return m_ErrStatus;
}

// Replaces m_name and hands &m_id to the lookup, while the rest of the definition stays that of
// the field read before. Use setByName where the members must belong together.
int cAppField::lookUpId(const char* name) {
  cAppFieldCopyName(m_name, name);
  m_ErrStatus = DbFGetFieldId(m_name, &m_id);
  return m_ErrStatus;
}

int cAppField::setByName(const char* name) {
  if (lookUpId(name) != 0) return m_ErrStatus;
  return readById(m_id);
}

// The members keep their values, so the object still describes the field after its deletion.
int cAppField::deleteField() {
  m_ErrStatus = DbFDeleteField(m_id);
  return m_ErrStatus;
}

bool cAppField::isOneDimTable() const {
  return m_fieldDefnType == 1 && m_nbr_xvals > 0 && m_nbr_yvals == 1 && m_nbr_zvals == 1;
}

int cAppField::getNumberOfSteps() const {
  if (m_fieldDefnType == 3) return m_nbr_xvals;
  if (m_fieldDefnType == 1) return m_nbr_dvals;
  return 0;
}

// The complex codes 10 and 11 have twice the values of codes 0 and 1. Code 12 shares the default
// with unknown codes.
int cAppField::getValuesPerEntry() const {
  switch (m_fieldType) {
    case 0:
      return 1;
    case 1:
      return 3;
    case 2:
      return 6;
    case 10:
      return 2;
    case 11:
      return 6;
    default:
      return 12;
  }
}

const char* cAppField::nextName(const char* separator, int start) { return makeNextName(separator, start, true); }

const char* cAppField::nextNameUnchecked(const char* separator, int start) {
  return makeNextName(separator, start, false);
}

// Splits m_name at the last separator. With "_", LOAD_009 gives prefix LOAD, number 10 and width
// 3, hence LOAD_010; LOAD with start 1 gives LOAD_1. A tail that is empty or holds a non-digit
// counts as part of the prefix.
const char* cAppField::makeNextName(const char* separator, int start, bool check) {
  const std::string sep = separator && *separator ? separator : "_";
  const std::string name = m_name;
  std::string prefix = name;
  long long n = start;
  int width = 1;
  const size_t at = name.rfind(sep);
  if (at != std::string::npos) {
    const std::string tail = name.substr(at + sep.size());
    bool digits = !tail.empty();
    for (char c : tail) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) {
      long long value = 0;
      // Further digits are ignored once the value reaches 10^17, so it stays below 10^18 and
      // cannot overflow a long long.
      for (char c : tail) value = value < 100000000000000000LL ? value * 10 + (c - '0') : value;
      n = value + 1;
      width = static_cast<int>(tail.size());
      prefix = name.substr(0, at);
    }
  }
  std::string candidate;
  for (;;) {
    char suffix[96];
    // Width and precision are both the old digit count, which pads with zeros. It is a minimum:
    // A_99 becomes A_100.
    std::snprintf(suffix, sizeof suffix, "%s%*.*lld", sep.c_str(), width, width, n);
    const size_t suffixLength = std::strlen(suffix);
    // Shortens the prefix, not the number: a suffix of 3 characters leaves 28 for the prefix. The
    // cut stays in force for later candidates.
    if (prefix.size() + suffixLength > static_cast<size_t>(cAppFieldNameMax))
      prefix.resize(suffixLength < static_cast<size_t>(cAppFieldNameMax) ? cAppFieldNameMax - suffixLength : 0);
    candidate = prefix + suffix;
    if (candidate.size() > static_cast<size_t>(cAppFieldNameMax)) candidate.resize(cAppFieldNameMax);
    if (!check) break;
    int existing = 0;
    // A nonzero lookup status means that the candidate is taken as unused.
    if (DbFGetFieldId(candidate.c_str(), &existing) != 0) break;
    ++n;
  }
  // Changes the name alone; m_id still refers to the field read before. The returned pointer is to
  // m_name, so the next change of the name shows through it.
  cAppFieldCopyName(m_name, candidate.c_str());
  return m_name;
}

void cAppField::dump(std::FILE* out) const {
  std::fprintf(out, "cAppField::dump\n");
  std::fprintf(out, "%25s%s\n", "m_name: ", m_name);
  const struct {
    const char* label;
    int value;
  } items[] = {
      {"m_id: ", m_id},
      {"m_fieldObject: ", m_fieldObject},
      {"m_fieldDefnType: ", m_fieldDefnType},
      {"m_fieldType: ", m_fieldType},
      {"m_cidType: ", m_cidType},
      {"m_entityType: ", m_entityType},
      {"m_entityId: ", m_entityId},
      {"m_extrapolationOption: ", m_extrapolationOption},
      {"m_cid: ", m_cid},
      {"m_nvar: ", m_nvar},
      {"m_ivar1: ", m_ivar1},
      {"m_ivar2: ", m_ivar2},
      {"m_ivar3: ", m_ivar3},
      {"m_dvar: ", m_dvar},
      {"m_fn1_size: ", m_fn1_size},
      {"m_fn2_size: ", m_fn2_size},
      {"m_fn3_size: ", m_fn3_size},
      {"m_linear_defn: ", m_linear_defn},
      {"m_nbr_xvals: ", m_nbr_xvals},
      {"m_nbr_yvals: ", m_nbr_yvals},
      {"m_nbr_zvals: ", m_nbr_zvals},
      {"m_nbr_dvals: ", m_nbr_dvals},
      {"m_ErrStatus: ", m_ErrStatus},
  };
  for (const auto& item : items) std::fprintf(out, "%25s%d\n", item.label, item.value);
  std::fprintf(out, "\n");
  // Entity type 123 lists the entries by node, 124 by element. Other combinations end with a line
  // saying so.
  if (m_fieldDefnType == 3) {
    if (m_entityType == 123) {
      dumpLbcNode(out);
    } else if (m_entityType == 124) {
      dumpLbcElem(out);
    } else {
      std::fprintf(out, "\nExtended dump for this m_entityType not implemented !\n");
    }
  } else {
    std::fprintf(out, "\nExtended dump for this m_fieldDefnType not implemented !\n");
  }
}

// Prints nothing when the lookup or the read fails, and the status is not passed on.
void cAppField::dumpByName(const char* name, std::FILE* out) {
  cAppField field;
  field.setByName(name);
  if (field.getErrStatus() == 0) field.dump(out);
}

void cAppField::dumpById(int id, std::FILE* out) {
  cAppField field;
  field.readById(id);
  if (field.getErrStatus() == 0) field.dump(out);
}

void cAppField::dumpLbcElem(std::FILE* out) const { dumpLbc(out, true); }

void cAppField::dumpLbcNode(std::FILE* out) const { dumpLbc(out, false); }

// Shared body of the node and element dumps; elements selects the columns printed and the name
// used in error lines.
void cAppField::dumpLbc(std::FILE* out, bool elements) const {
  const char* const where = elements ? "dumpLbcElem" : "dumpLbcNode";
  // Complex fields and unknown value types return here without output.
  if (m_fieldType != 0 && m_fieldType != 1 && m_fieldType != 2) return;
  if (m_nvar <= 0) {
    std::fprintf(out, "cAppField::%s: No DFEM data.\n", where);
    return;
  }
  const int stepCount = getNumberOfSteps();
  // A field without steps is handled as a single static one, so the sizes and loops below need no
  // special case.
  const int s = stepCount > 0 ? stepCount : 1;
  const int per = getValuesPerEntry();
  const int entries = m_nvar;
  std::vector<float> steps, values;
  std::vector<int> ints;
  // Worked out in size_t to avoid int overflow. 10 entries with 3 steps of 3 values need 90
  // floats.
  const size_t valueCount = static_cast<size_t>(entries) * static_cast<size_t>(s) * static_cast<size_t>(per);
  try {
    steps.assign(static_cast<size_t>(s), 0.0f);
    ints.assign(static_cast<size_t>(entries) * 6, 0);
    values.assign(valueCount, 0.0f);
  } catch (const std::bad_alloc&) {
    std::fprintf(out, "MemAlloc error in cAppField::%s.\n  nbytes = %zu\n", where,
                 valueCount * sizeof(float) + static_cast<size_t>(entries) * 6 * sizeof(int));
    return;
  }
  if (stepCount > 0) {
    // The step table's values are not used; their sink holds as many as the
    // widest table value type gives for s steps.
    float y = 0.0f, z = 0.0f;
    std::vector<float> unused;
    try {
      unused.assign(static_cast<size_t>(s) * 3, 0.0f);
    } catch (const std::bad_alloc&) {
      std::fprintf(out, "MemAlloc error in cAppField::%s.\n  nbytes = %zu\n", where,
                   static_cast<size_t>(s) * 3 * sizeof(float));
      return;
    }
    // The step values come back as the x values of a one-dimensional table; y and z just receive
    // the single value of the other axes.
    const int st = DbFGetFieldTable(m_id, 1, stepCount, 1, 1, steps.data(), &y, &z, unused.data());
    if (st != 0) {
      std::fprintf(out, "DbFGetFieldTable error in cAppField::%s.\n  status = %d\n", where, st);
      return;
    }
  }
  int count = entries;
  // One block holds the six integer columns, one after the other, each entries long.
  int* const methods = ints.data();
  int* const ids = methods + entries;
  int* const faces = ids + entries;
  int* const edges = faces + entries;
  int* const positions = edges + entries;
  int* const nodes = positions + entries;
  const int st = DbFGetFieldDFemV2(m_id, &count, 0, s - 1, methods, ids, faces, edges, positions, nodes, values.data());
  if (st != 0) {
    std::fprintf(out, "DbFGetFieldDFemV2 error in cAppField::%s.\n  status = %d\n", where, st);
    return;
  }
  // Keeps the loop inside the buffers should the returned count exceed the capacity asked for.
  if (count > entries) count = entries;
  if (elements) {
    std::fprintf(out, "\t\tDump of fem_res_elem table\n  ElmID  Face  Edge NodPs  Meth NodID\n");
  } else {
    std::fprintf(out, "\t\tDump of fem_res_node table\n  NodID\n");
  }
  for (int e = 0; e < count; ++e) {
    if (elements)
      std::fprintf(out, "%6d%6d%6d%6d%6d%6d\n", ids[e], faces[e], edges[e], positions[e], methods[e], nodes[e]);
    else
      std::fprintf(out, "%6d\n", ids[e]);
    // Values are grouped by entry, then by step: with s = 3 and per = 3, entry 2 starts at 18 and
    // its second step at 21.
    const float* v = values.data() + static_cast<size_t>(e) * static_cast<size_t>(s) * static_cast<size_t>(per);
    for (int k = 0; k < s; ++k) {
      if (stepCount > 0)
        std::fprintf(out, "DynStep %3d%11g", k + 1, static_cast<double>(steps[static_cast<size_t>(k)]));
      else
        std::fprintf(out, "Static ");
      for (int j = 0; j < per; ++j) std::fprintf(out, "%11g", static_cast<double>(v[k * per + j]));
      std::fprintf(out, "\n");
    }
    std::fprintf(out, "\n");
  }
}
