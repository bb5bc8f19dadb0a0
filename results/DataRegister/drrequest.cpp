// Requests built from names: each operation parses its names, embeds the
// registers it takes as operands and appends its record; the queries read a
// request back in names.
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "results/DataRegister/drbuild.h"
#include "results/DataRegister/drdirect.h"
#include "results/DataRegister/drderive.h"
#include "results/DataRegister/drdesc.h"
#include "results/DataRegister/drmathop.h"
#include "results/DataRegister/drop.h"
#include "results/DataRegister/drsource.h"
#include "results/DataRegister/drtypes.h"
#include "utilities/strings/strutil.h"

namespace {

constexpr int kLocPElement3 = 6;
constexpr int kAvgDomainTarget = 3;
// The one complex form that uses an angle; SetComplexFormByName stores 0 for the others.
constexpr int kComplexAngle = 4;
constexpr int kScalar = 0;
// Byte position of the extra-layer count in the raw block of a database source. It must stay in
// step with the layout of that block.
constexpr int kDbExtraCountOffset = 408;

bool containsNoCase(const char* text, const char* word) {
  int index = -1;
  return StrSubStrIndex(text ? text : "", word, 0, &index) == 0 && index >= 0;
}

// A match inside either label is enough. SetFromDatabase and IsStrainResult both ask here, so they
// agree on what counts as a strain.
bool isStrainLabel(const char* primary, const char* secondary) {
  for (const char* label : {primary, secondary})
    if (containsNoCase(label, "strain") || containsNoCase(label, "curvature")) return true;
  return false;
}

// room includes the terminator: at most room - 1 characters are copied, and longer text is cut
// without notice.
void copyText(char* to, const char* from, size_t room) {
  std::strncpy(to, from ? from : "", room - 1);
  to[room - 1] = 0;
}

// A descriptor wrapper over a stored record that leaves the record alone
// when it goes.
struct Held {
  explicit Held(DrDataDescriptor* d) : desc(d) {}
  ~Held() {
    if (!desc) return;
    *desc->refPtr() = RES_DB_NO_RECORD;
    delete desc;
  }
  // Copying is barred because two holders of one descriptor would both delete it.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  DrDataDescriptor* desc;
};

// Index of the n-th data-source record and its raw block; -1 without one.
int sourceRecord(const DrDataDescriptor& d, int n, const DrDescRecord** rec, const uint8_t** body) {
  int st = 0;
  const DrDbDescriptor* r = d.record(&st);
  const DrDescRecord* table = r ? d.DrDescRecAddrRead(&st) : nullptr;
  if (!table) return -1;
  // seen advances for source records alone, since the type test comes first. With records
  // operation, source, operation, source and n = 1, the loop passes index 1 while seen becomes 1
  // and returns 3.
  for (int i = 0, seen = 0; i < r->recordCount; ++i) {
    if (table[i].recordType != DR_REC_SOURCE || seen++ != n) continue;
    *rec = &table[i];
    *body = static_cast<const uint8_t*>(d.GetRecordBody(i, &st));
    return *body ? i : -1;
  }
  return -1;
}

int extraLayerCount(const DrDataDescriptor& d) {
  const DrDescRecord* rec = nullptr;
  const uint8_t* body = nullptr;
  // Other source kinds have no such count, and a block shorter than 412 bytes (408 + 4) ends
  // before it. Both read as no extra layers.
  if (sourceRecord(d, 0, &rec, &body) < 0 || rec->kind != 0 || rec->length < kDbExtraCountOffset + 4) return 0;
  int count = 0;
  std::memcpy(&count, body + kDbExtraCountOffset, 4);
  return count > 0 ? count : 0;
}

// The source of a list member (0: the request's own first source).
std::unique_ptr<DrDataSource> memberSource(const DrDataDescriptor& d, int member) {
  if (member == 0) return std::unique_ptr<DrDataSource>(DrDescCreateSource(d, 0));
  if (member < 0) return nullptr;
  std::unique_ptr<DrDataDescriptor> list(d.GetListDescriptor());
  // List members are numbered from 1 because 0 is the request itself, so member 3 is source 2 of
  // the list.
  return list ? std::unique_ptr<DrDataSource>(DrDescCreateSource(*list, member - 1)) : nullptr;
}

// The register must exist with exactly this type and location. A null result without a status is
// reported as a missing register.
int embedRegister(DrDataDescriptor& into, int id, int type, int location) {
  int st = 0;
  DrDataRegister* reg = DrFindRegister(id, type, location, &st);
  if (!reg) return st ? st : DR_STS_NO_REGISTER;
  return into.AddDescriptor(*reg);
}

// Overwrites the coercions of this descriptor and, by recursion, of the descriptors embedded in
// it. Sources and other operations stay as they are.
void setCoerceAll(const DrDataDescriptor& d, const DrOpCoerce& coerce) {
  int st = 0;
  const DrDbDescriptor* r = d.record(&st);
  const DrDescRecord* table = r ? d.DrDescRecAddrRead(&st) : nullptr;
  if (!table) return;
  const int count = r->recordCount;
  for (int i = 0; i < count; ++i) {
    // Copied, and the table fetched again at the end of the pass, so the loop does not rely on an
    // address taken before an update.
    const DrDescRecord rec = table[i];
    if (rec.recordType == DR_REC_DESCRIPTOR) {
      std::unique_ptr<DrDataDescriptor> inner(d.GetDescriptor(i));
      if (inner) setCoerceAll(*inner, coerce);
    } else if (rec.recordType == DR_REC_OPERATION && rec.kind == DR_OP_COERCE) {
      char* data = d.DrDescDataAddrUpdate(&st);
      if (data) std::memcpy(data + rec.offset, &coerce, sizeof coerce);
    }
    table = d.DrDescRecAddrRead(&st);
    if (!table) return;
  }
}

}  // namespace

// ---- sources -------------------------------------------------------------------------------

int DrDataDescriptor::SetFromDatabase(const char* loadCase, const char* resultCase, const char* primary,
                                      const char* secondary, const char* layer, const char* derivation,
                                      const char* coordText, const char* avgMethod, const char* avgDomain,
                                      const char* extrapolation, const char* complexForm, float complexAngle) {
  // Earlier content goes first, so after a failed name lookup the previous request is gone as
  // well.
  Reset();
  int st = 0;
  std::unique_ptr<DrDbDataSource> source(DrCreateDbDataSource(loadCase, resultCase, primary, secondary, layer, &st));
  if (!source) return st;
  if ((st = AddSource(source->kind, static_cast<int>(source->block.size()), source->block.data())) != 0) return st;
  int parse = 0;
  const char* derive = derivation;
  // Von Mises of a strain or curvature is computed differently from that of a stress, so the
  // derivation is exchanged by label. The parse status is tested too, which leaves an unknown name
  // for AddCoerce to reject.
  if (DrGetDeriveType(derivation, &parse) == DR_DERIVE_VONM && parse == 0 && isStrainLabel(primary, secondary))
    derive = "VMSTRN";
  st = AddCoerce(nullptr, derive, coordText, avgMethod, avgDomain, extrapolation, -1, nullptr, nullptr);
  // For a result that is not complex the form and angle arguments are ignored, even when the form
  // name is unknown.
  if (st == 0 && source->complexForm != 0) st = SetComplexFormByName(complexForm, complexAngle);
  return st;
}

// Records the source alone, without a coercion; GetCoerce then answers with its defaults.
int DrDataDescriptor::SetElemScalarSource(int tableId) {
  Reset();
  int st = 0;
  DrElemScalarDataSource source(tableId, &st);
  if (st == 0) st = AddSource(source.kind, static_cast<int>(source.block.size()), source.block.data());
  return st;
}

// ---- operations ----------------------------------------------------------------------------

int DrDataDescriptor::AddCoerce(const char* location, const char* derivation, const char* coordText,
                                const char* avgMethod, const char* avgDomain, const char* extrapolation, int registerId,
                                const char* registerType, const char* registerLocation) {
  // The names are parsed before anything is appended, so a bad name leaves the records unchanged.
  // Null names are parsed as empty text, except a null location, which keeps the request's own.
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  DrOpCoerce op{};
  op.dataLocation = location ? DrGetDataLocation(location, &st) : d->dataLocation;
  if (st) return st;
  op.deriveType = DrGetDeriveType(derivation ? derivation : "", &st);
  if (st) return st;
  op.avgMethod = DrGetAvgMethod(avgMethod ? avgMethod : "", &st);
  if (st) return st;
  // coordText is parsed only if the derivation depends on a coordinate system. Otherwise the text
  // is ignored and the averaging method decides the stored kind: 10 for method 1, 12 for the rest.
  if (DrDeriveNeedsCoordSystem(op.deriveType)) {
    if ((st = DrParseCoordSpec(coordText ? coordText : "", &op.coordSysData)) != 0) return st;
  } else {
    op.coordSysData = DrCoordSpec{op.avgMethod == 1 ? 10 : 12, 0};
  }
  op.avgDomain = DrGetAvgDomain(avgDomain ? avgDomain : "", &st);
  if (st) return st;
  op.extrapMethod = DrGetExtrapMethod(extrapolation ? extrapolation : "", &st);
  if (st) return st;
  if (registerId != -1) {
    DrDataRegister* reg = DrFindRegisterByNames(registerId, registerType, registerLocation, &st);
    if (!reg) return st ? st : DR_STS_NO_REGISTER;
    // The operand goes in ahead of the operation record that uses it, the order the other
    // operations here follow as well.
    if ((st = AddDescriptor(*reg)) != 0) return st;
  }
  return AddRecord(DR_REC_OPERATION, DR_OP_COERCE, DrOpRecordSize(DR_OP_COERCE), &op);
}

int DrDataDescriptor::AddTransform(const char* coordText, int registerId) {
  DrOpTransform op{};
  int st = DrParseCoordSpec(coordText ? coordText : "", &op.coordSysData);
  if (st) return st;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  // Taken by value before embedding, because adding records may move the record that d points to.
  const int type = d->dataType, location = d->dataLocation;
  // A scalar has no components to turn, so this succeeds without adding a record. The coordinate
  // text has been checked by then, so a bad one fails for scalars too.
  if (type == kScalar) return 0;
  if (registerId != -1 && (st = embedRegister(*this, registerId, type, location)) != 0) return st;
  return AddRecord(DR_REC_OPERATION, DR_OP_TRANSFORM, DrOpRecordSize(DR_OP_TRANSFORM), &op);
}

int DrDataDescriptor::AddExpression(const char* expression) {
  const char* text = expression ? expression : "";
  const size_t length = std::strlen(text);
  const int n = DrCountOperandRefs(text);
  if (n == 0 || length > 255) return DR_STS_BAD_EXPRESSION;
  // The reference count and the length are checked before this point, so those errors leave the
  // request intact. A type mismatch or a missing register is found later, when the old content is
  // already gone.
  Reset();
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  const int type = d->dataType, location = d->dataLocation;
  DrOpCalcKVS op{};
  op.length = static_cast<int>(length);
  std::memcpy(op.kvsFunction, text, length);
  int resultType = 0, resultLocation = 0;
  DrOpResultType(DR_OP_CALC_KVS, &op, &resultType, &resultLocation);
  // The expression must yield the type the request was created with; the result is not converted.
  if (resultType != type) return DR_STS_BAD_EXPRESSION;
  std::unique_ptr<int[]> numbers(new int[static_cast<size_t>(n)]);
  DrGetOperandNumbers(text, numbers.get());
  // Operands are embedded as scalars at the request's location, in the order in which
  // DrGetOperandNumbers lists them.
  for (int i = 0; i < n; ++i)
    if ((st = embedRegister(*this, numbers[static_cast<size_t>(i)], kScalar, location)) != 0) return st;
  return AddRecord(DR_REC_OPERATION, DR_OP_CALC_KVS, DrOpRecordSize(DR_OP_CALC_KVS), &op);
}

int DrDataDescriptor::AddMathOp(int firstRegister, const char* operation, int secondRegister) {
  int st = 0;
  DrOpMathOp op{};
  op.mathOp = DrGetMathOp(operation ? operation : "", &st);
  // Whatever status the parser gives, the caller sees the one code for an unknown operation.
  if (st) return DR_STS_UNKNOWN_MATH_OPERATION;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  const int location = d->dataLocation;
  // The operands are registers of the type the operation turns into the
  // request's type: Vector for "DOT", Tensor for "DETERM", else its own.
  int type = d->dataType;
  // Finds the operand type by trying 0, 1 and 2 against the result rule. For a scalar request with
  // "DOT", type 1 yields 0, so the operands are looked up as vectors. Without a match the
  // request's own type stays.
  if (DrMathOpResultType(type, op.mathOp) != type)
    for (int t = 0; t <= 2; ++t)
      if (DrMathOpResultType(t, op.mathOp) == d->dataType) type = t;
  // -1 leaves an operand out, as an operation on a single register needs.
  for (int id : {firstRegister, secondRegister})
    if (id != -1 && (st = embedRegister(*this, id, type, location)) != 0) return st;
  return AddRecord(DR_REC_OPERATION, DR_OP_MATH_OP, DrOpRecordSize(DR_OP_MATH_OP), &op);
}

int DrDataDescriptor::AddDerive(int resultType, const char* coordText, const char* derivation, int registerId,
                                int registerType) {
  DrOpDerive op{};
  int st = DrParseCoordSpec(coordText ? coordText : "", &op.coordSysData);
  if (st) return st;
  op.deriveType = DrGetDeriveType(derivation ? derivation : "", &st);
  if (st) return st;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  // The request is created with the type of the result, and resultType must confirm it.
  // registerType is the type of the operand instead.
  if (d->dataType != resultType) return DR_STS_DERIVE_TYPE_MISMATCH;
  const int location = d->dataLocation;
  if (registerId != -1 && (st = embedRegister(*this, registerId, registerType, location)) != 0) return st;
  return AddRecord(DR_REC_OPERATION, DR_OP_DERIVE, DrOpRecordSize(DR_OP_DERIVE), &op);
}

int DrDataDescriptor::AddDot(int first, int second) { return AddMathOp(first, "DOT", second); }
int DrDataDescriptor::AddCross(int first, int second) { return AddMathOp(first, "CROSS", second); }
// Type codes are 0 scalar, 1 vector and 2 tensor. These wrappers fix the result type and the
// operand type, and leave the parsing and checks to AddDerive.
int DrDataDescriptor::AddScalarFromTensor(const char* coordText, const char* derivation, int registerId) {
  return AddDerive(0, coordText, derivation, registerId, 2);
}
int DrDataDescriptor::AddVectorFromTensor(const char* coordText, const char* derivation, int registerId) {
  return AddDerive(1, coordText, derivation, registerId, 2);
}
int DrDataDescriptor::AddScalarFromVector(const char* coordText, const char* derivation, int registerId) {
  return AddDerive(0, coordText, derivation, registerId, 1);
}
int DrDataDescriptor::AddCombineVector(int, int) { return 0; }
int DrDataDescriptor::AddCombineTensor(int, int) { return 0; }

// Overwrites an existing complex record in place and appends one only when there is none, so a
// second call changes the form instead of adding another step.
int DrDataDescriptor::SetComplexForm(const DrOpComplex& form) {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  const DrDescRecord* table = d ? DrDescRecAddrRead(&st) : nullptr;
  if (!table) return st;
  for (int i = 0; i < d->recordCount; ++i) {
    if (table[i].recordType != DR_REC_OPERATION || table[i].kind != DR_OP_COMPLEX) continue;
    char* data = DrDescDataAddrUpdate(&st);
    if (!data) return st;
    std::memcpy(data + table[i].offset, &form, sizeof form);
    return 0;
  }
  return AddRecord(DR_REC_OPERATION, DR_OP_COMPLEX, DrOpRecordSize(DR_OP_COMPLEX), &form);
}

int DrDataDescriptor::SetComplexFormByName(const char* form, float angle) {
  int st = 0;
  DrOpComplex op{};
  op.complexForm = DrGetComplexForm(form ? form : "", &st);
  if (st) return st;
  // The angle is dropped for the other forms, so a stored angle means something wherever it is not
  // 0.
  op.complexAngle = op.complexForm == kComplexAngle ? angle : 0.0f;
  return SetComplexForm(op);
}

int DrDataDescriptor::AddTensorType(const char* name) {
  int st = 0;
  const int code = DrGetTensorType(name ? name : "", &st);
  if (st) return st;
  return AddRecord(DR_REC_OPERATION, DR_OP_TENSOR_TYPE, DrOpRecordSize(DR_OP_TENSOR_TYPE), &code);
}

int DrDataDescriptor::AddCompFlags(int flags) {
  const DrOpCompFlags op{flags};
  return AddRecord(DR_REC_OPERATION, DR_OP_COMP_FLAGS, DrOpRecordSize(DR_OP_COMP_FLAGS), &op);
}

// Changes the request's location and the coercion that produces it together, so that the two
// agree. An unchanged location returns early and adds no record.
int DrDataDescriptor::SetDataLocation(int location) {
  int st = 0;
  DrDbDescriptor* d = recordForUpdate(&st);
  if (!d) return st;
  if (d->dataLocation == location) return 0;
  d->dataLocation = location;
  const DrDescRecord* table = DrDescRecAddrRead(&st);
  if (!table) return st;
  // Searched from the end, because the last coercion decides where the data finally lies; earlier
  // ones keep their locations. Just the location field is patched, and derivation and averaging
  // stay.
  for (int i = d->recordCount - 1; i >= 0; --i) {
    if (table[i].recordType != DR_REC_OPERATION || table[i].kind != DR_OP_COERCE) continue;
    char* data = DrDescDataAddrUpdate(&st);
    if (!data) return st;
    std::memcpy(data + table[i].offset + offsetof(DrOpCoerce, dataLocation), &location, sizeof location);
    return 0;
  }
  // The same defaults as in GetCoerce, so a request without a coercion reads back the same before
  // and after this, apart from the location. Change both together.
  const DrOpCoerce op{location, DrCoordSpec{12, 0}, DR_DERIVE_ASIS, 4, 6, 5};
  return AddRecord(DR_REC_OPERATION, DR_OP_COERCE, DrOpRecordSize(DR_OP_COERCE), &op);
}

// Reports the first coercion in record order, or the defaults when there is none. On an error
// status *out is left untouched.
int DrDataDescriptor::GetCoerce(DrOpCoerce* out) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  const DrDescRecord* table = d ? DrDescRecAddrRead(&st) : nullptr;
  if (!table) return st;
  for (int i = 0; i < d->recordCount; ++i) {
    if (table[i].recordType != DR_REC_OPERATION || table[i].kind != DR_OP_COERCE) continue;
    const void* body = GetRecordBody(i, &st);
    if (!body) return st;
    std::memcpy(out, body, sizeof *out);
    return 0;
  }
  *out = DrOpCoerce{d->dataLocation, DrCoordSpec{12, 0}, DR_DERIVE_ASIS, 4, 6, 5};
  return 0;
}

// Returns 0 whether or not a coercion was found, and does not append one.
int DrDataDescriptor::SetCoerceAll(const DrOpCoerce& coerce) {
  setCoerceAll(*this, coerce);
  return 0;
}

// ---- lists ---------------------------------------------------------------------------------

namespace {

// The list descriptor of d, emptied or made; null with the status.
DrDataDescriptor* openList(DrDataDescriptor& d, int count, int* status) {
  DrDbDescriptor* r = d.recordForUpdate(status);
  if (!r) return nullptr;
  DrDataDescriptor* list = nullptr;
  // Offset 0 means that the request has no list yet. An existing list is emptied and used again,
  // so setting members twice replaces them.
  if (r->listDescRef.offset != 0) {
    list = new DrDataDescriptor(0, r->listDescRef);
    list->Reset();
  } else {
    list = new DrDataDescriptor(d.dbBacked(), r->dataType, r->dataLocation);
    // A list whose reference is still the no-record value was not stored, so there is nothing to
    // link to the request.
    if (list->ref().offset == RES_DB_NO_RECORD.offset && list->ref().page == RES_DB_NO_RECORD.page) {
      delete list;
      *status = DR_STS_NO_LIST_MEMBER;
      return nullptr;
    }
    // Creating the list may have moved the request's record, so r is fetched again before it is
    // written.
    if ((r = d.recordForUpdate(status)) == nullptr) {
      delete list;
      return nullptr;
    }
    r->listDescRef = list->ref();
  }
  // Set before the members are added; closeList takes it back to 0 if one of them fails.
  r->listCount = count;
  return list;
}

// Passes the status through. On failure the count becomes 0, so the request reads as having no
// list, while the reference stays for the next openList to reuse.
int closeList(DrDataDescriptor& d, int st) {
  if (st == 0) return 0;
  int rs = 0;
  if (DrDbDescriptor* r = d.recordForUpdate(&rs)) r->listCount = 0;
  return st;
}

}  // namespace

int DrDataDescriptor::SetListSources(int count, const char* const* loadCases, const char* const* resultCases,
                                     const char* const* primaries, const char* const* secondaries,
                                     const char* const* layers) {
  int st = 0;
  if (count < 0) return DR_STS_NO_LIST_MEMBER;
  Held list(openList(*this, count, &st));
  if (!list.desc) return closeList(*this, st ? st : DR_STS_NO_LIST_MEMBER);
  // Members read from a results file of the nonlinear solver must all come
  // from the file of this descriptor's own source.
  auto nonlinearFile = [](const char* title) {
    int fileId = 0, code = 0;
    return DraGetResFileFromLabel(title, &fileId, &code) == 0 && code == 104;
  };
  std::string remembered;
  if (count > 0 && nonlinearFile(resultCases[0])) {
    // The request's own source must already be set and be a direct results source, since its file
    // name is what the members are compared with.
    std::unique_ptr<DrDataSource> first(DrDescCreateSource(*this, 0));
    const auto* direct = dynamic_cast<const DrDRADataSource*>(first.get());
    if (!direct) return closeList(*this, DR_STS_NO_DATA);
    remembered = direct->resultsFileName;
  }
  // Stops at the first failing member. Those added before it remain in the list record, but
  // closeList hides them by setting the count to 0.
  for (int i = 0; i < count && st == 0; ++i) {
    std::unique_ptr<DrDbDataSource> s(
        DrCreateDbDataSource(loadCases[i], resultCases[i], primaries[i], secondaries[i], layers[i], &st));
    if (st == 0 && nonlinearFile(resultCases[i])) {
      const auto* direct = dynamic_cast<const DrDRADataSource*>(s.get());
      if (!direct) {
        st = DR_STS_NO_DATA;
      } else if (remembered != direct->resultsFileName) {
        st = DR_STS_OTHER_RESULTS_FILE;
      }
    }
    if (s && st == 0) st = list.desc->AddSource(s->kind, static_cast<int>(s->block.size()), s->block.data());
  }
  return closeList(*this, st);
}

int DrDataDescriptor::SetListRegisters(int count, const int* registerIds) {
  int st = 0;
  if (count < 0) return DR_STS_NO_LIST_MEMBER;
  Held list(openList(*this, count, &st));
  if (!list.desc) return closeList(*this, st ? st : DR_STS_NO_LIST_MEMBER);
  int type = 0, location = 0;
  GetTypeAndLocation(&type, &location);
  // Members are looked up by the request's own type and location, so a list cannot mix types.
  for (int i = 0; i < count && st == 0; ++i) st = embedRegister(*list.desc, registerIds[i], type, location);
  return closeList(*this, st);
}

int DrDataDescriptor::SetListMembers(int count, const DrDataSource* const* sources,
                                     const DrDataDescriptor* const* registers) {
  int st = 0;
  if (count < 0) return DR_STS_NO_LIST_MEMBER;
  Held list(openList(*this, count, &st));
  if (!list.desc) return closeList(*this, st ? st : DR_STS_NO_LIST_MEMBER);
  for (int i = 0; i < count && st == 0; ++i) {
    // At one index a register takes precedence over a source. Either array may be null, but an
    // index with neither fails the whole list.
    if (registers && registers[i]) {
      st = list.desc->AddDescriptor(*registers[i]);
    } else if (sources && sources[i]) {
      const DrDataSource& s = *sources[i];
      st = list.desc->AddSource(s.kind, static_cast<int>(s.block.size()), s.block.data());
    } else {
      st = DR_STS_NO_LIST_MEMBER;
    }
  }
  return closeList(*this, st);
}

int DrDataDescriptor::AddListSum(int n, const float* weights) {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  // The upper bound keeps listCount + 1 below from overflowing an int.
  if (d->listCount < 1 || d->listCount > 2147483646) return DR_STS_NO_LIST;
  // No weights means a merge of the members rather than a sum.
  if (n == 0) return AppendOperation(DR_OP_LIST_MERGE, 0, nullptr);
  // One weight more than the list has members: a list of 3 needs n = 4.
  if (n != d->listCount + 1 || !weights) return DR_STS_WEIGHT_COUNT;
  return AppendOperation(DR_OP_LIST_SUM, n, weights);
}

int DrDataDescriptor::AddListAverage() {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  if (d->listCount < 1) return DR_STS_NO_LIST;
  return AppendOperation(DR_OP_LIST_AVERAGE, 0, nullptr);
}

int DrDataDescriptor::AddListMinMax(int minimum, const char* method, const char* derivation) {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  if (d->listCount < 1) return DR_STS_NO_LIST;
  DrOpListMinMax op{};
  // The minimum flag goes into the parse of the method name, so the stored code already carries
  // the choice between minimum and maximum.
  op.minMaxMethod = DrGetMinMaxMethod(minimum, method ? method : "", &st);
  if (st) return st;
  op.deriveType = DrGetDeriveType(derivation ? derivation : "", &st);
  if (st) return st;
  return AppendOperation(DR_OP_LIST_MINMAX, DrOpRecordSize(DR_OP_LIST_MINMAX), &op);
}

int DrDataDescriptor::AddListInterp(const char* globalVariable, float value, const char* interpMethod,
                                    const char* extrapMethod) {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  if (d->listCount < 1) return DR_STS_NO_LIST;
  DrOpListInterp op{};
  // op starts zeroed and the last byte is not written, so the name stays terminated; a longer one
  // is cut.
  std::strncpy(op.gvName, globalVariable ? globalVariable : "", sizeof op.gvName - 1);
  op.gvValue = value;
  op.interpMethod = DrGetInterpMethod(interpMethod ? interpMethod : "", &st);
  if (st) return st;
  // Lists have their own set of extrapolation names, separate from the one AddCoerce parses.
  op.extrapMethod = DrGetListExtrapMethod(extrapMethod ? extrapMethod : "", &st);
  if (st) return st;
  return AppendOperation(DR_OP_LIST_INTERP, DrOpRecordSize(DR_OP_LIST_INTERP), &op);
}

// ---- queries -------------------------------------------------------------------------------

int DrDataDescriptor::GetSourceLoadCaseId(int member) const {
  // 0 also stands for a member that does not exist. The sub case and layer queries answer the same
  // way.
  auto s = memberSource(*this, member);
  return s ? s->GetLoadCaseId() : 0;
}

int DrDataDescriptor::GetSourceSubCaseId(int member) const {
  auto s = memberSource(*this, member);
  return s ? s->GetSubCaseId() : 0;
}

int DrDataDescriptor::GetSourceLayerId(int member) const {
  auto s = memberSource(*this, member);
  return s ? s->GetLayerId() : 0;
}

int DrDataDescriptor::GetAttributes(DrRequestAttributes* out) const {
  // The defaults come first, so a request without a complex record reports "Real" with angle 0,
  // and after an early error the text fields are empty.
  std::memset(out, 0, sizeof *out);
  std::strcpy(out->complexForm, "Real");
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  out->listFlag = d->listCount != 0 ? 1 : 0;
  const DrDescRecord* rec = nullptr;
  const uint8_t* body = nullptr;
  if (sourceRecord(*this, 0, &rec, &body) < 0) return DR_STS_NO_FIRST_SOURCE;
  if (rec->kind != 0) return DR_STS_NOT_DB_SOURCE;
  std::unique_ptr<DrDataSource> source(DrDescCreateSource(*this, 0));
  auto* db = dynamic_cast<DrDbDataSource*>(source.get());
  if (!db) return DR_STS_NO_FIRST_SOURCE;
  db->GetDescription(out->loadCase, out->resultCase, out->primary, out->secondary, out->layer);
  out->extraLayerFlag = extraLayerCount(*this) > 0 ? 1 : 0;
  // Fetched again because source objects were created since the first read.
  d = record(&st);
  const DrDescRecord* table = d ? DrDescRecAddrRead(&st) : nullptr;
  if (!table) return st;
  // Later records overwrite what earlier ones set. After a coercion followed by a transform, the
  // coordinates are the transform's while derivation and averaging are still the coercion's.
  for (int i = 0; i < d->recordCount; ++i) {
    if (table[i].recordType != DR_REC_OPERATION) continue;
    const void* b = GetRecordBody(i, &st);
    if (!b) continue;
    switch (table[i].kind) {
      case DR_OP_COERCE: {
        DrOpCoerce c;
        // Copied out rather than cast, because a record body is raw bytes without a promised
        // alignment.
        std::memcpy(&c, b, sizeof c);
        DrCoordSpecText(c.coordSysData, out->coordinates);
        DrDeriveTypeName(c.deriveType, 0, out->derivation);
        DrAvgMethodName(c.avgMethod, 0, out->avgMethod);
        DrAvgDomainName(c.avgDomain, 0, out->avgDomain);
        DrExtrapMethodName(c.extrapMethod, 0, out->extrapolation);
        break;
      }
      case DR_OP_TRANSFORM: {
        DrOpTransform t;
        std::memcpy(&t, b, sizeof t);
        DrCoordSpecText(t.coordSysData, out->coordinates);
        break;
      }
      case DR_OP_COMPLEX: {
        DrOpComplex c;
        std::memcpy(&c, b, sizeof c);
        DrComplexFormName(c.complexForm, 0, out->complexForm);
        out->complexAngle = c.complexAngle;
        break;
      }
      case DR_OP_DERIVE: {
        DrOpDerive v;
        std::memcpy(&v, b, sizeof v);
        DrCoordSpecText(v.coordSysData, out->coordinates);
        DrDeriveTypeName(v.deriveType, 0, out->derivation);
        break;
      }
      default:
        break;
    }
  }
  return 0;
}

int DrDataDescriptor::GetSourceKindName(char* buffer) const {
  std::unique_ptr<DrDataSource> s(DrDescCreateSource(*this, 0));
  if (!s) return DR_STS_NO_ROWS;
  // buffer must hold 33 characters: 32 of the name and the terminator.
  copyText(buffer, s->GetKindName().c_str(), 33);
  return 0;
}

int DrDataDescriptor::GetSourceLayerCount() const { return extraLayerCount(*this); }

namespace {

// The first source as a database source: 4600102 without one, 4600109 for
// another kind.
std::unique_ptr<DrDbDataSource> firstDbSource(const DrDataDescriptor& d, int* status) {
  std::unique_ptr<DrDataSource> s(DrDescCreateSource(d, 0));
  *status = 0;
  if (!s) {
    *status = DR_STS_NO_ROWS;
    return nullptr;
  }
  auto* db = dynamic_cast<DrDbDataSource*>(s.get());
  // Both tests are needed: a class derived from DrDbDataSource passes the cast, but its block need
  // not be of kind 0.
  if (!db || s->kind != 0) {
    *status = DR_STS_NOT_DB_SOURCE;
    return nullptr;
  }
  // Gives up ownership before the same object is wrapped again, so that it is deleted once.
  s.release();
  return std::unique_ptr<DrDbDataSource>(db);
}

}  // namespace

// No capacity is passed, so names needs as many rows as GetSourceLayerCount reports.
int DrDataDescriptor::GetSourceLayerNames(char (*names)[81]) const {
  int st = 0;
  auto db = firstDbSource(*this, &st);
  return db ? db->GetExtraLayers(names) : st;
}

// Works on an object built from the stored source and writes its whole block back. If
// SetExtraLayers fails, the stored source keeps its old layers.
int DrDataDescriptor::SetSourceLayerNames(int count, const char* const* names) {
  int st = 0;
  auto db = firstDbSource(*this, &st);
  if (!db) return st;
  if ((st = db->SetExtraLayers(count, names)) != 0) return st;
  return ReplaceSource(0, static_cast<int>(db->block.size()), db->block.data());
}

int DrDataDescriptor::GetListSourceDescriptions(char (*loadCases)[81], char (*resultCases)[81], char (*primaries)[81],
                                                char (*secondaries)[81], char (*layers)[81]) const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  if (!d) return st;
  // The five arrays need at least this many rows, the listCount of the request.
  const int count = d->listCount;
  if (count < 1) return DR_STS_NO_LIST_MEMBER;
  std::unique_ptr<DrDataDescriptor> list(GetListDescriptor());
  if (!list) return DR_STS_NO_LIST_MEMBER;
  for (int i = 0; i < count; ++i) {
    const DrDescRecord* rec = nullptr;
    const uint8_t* body = nullptr;
    // The list may hold fewer sources than listCount, for example when its members are registers.
    // The rows from there on are left as they were.
    if (sourceRecord(*list, i, &rec, &body) < 0) break;
    if (rec->kind != 0) return DR_STS_NOT_DB_SOURCE;
    std::unique_ptr<DrDataSource> s(DrDescCreateSource(*list, i));
    auto* db = dynamic_cast<DrDbDataSource*>(s.get());
    if (!db) return DR_STS_NO_LIST_MEMBER;
    db->GetDescription(loadCases[i], resultCases[i], primaries[i], secondaries[i], layers[i]);
  }
  return 0;
}

int DrDataDescriptor::IsStrainResult() const {
  std::unique_ptr<DrDataSource> s(DrDescCreateSource(*this, 0));
  // Casting a null pointer gives null, so a request without a source falls out at the next test
  // and answers 0.
  auto* db = dynamic_cast<DrDbDataSource*>(s.get());
  if (!db || db->kind != 0) return 0;
  char names[5][81];
  db->GetDescription(names[0], names[1], names[2], names[3], names[4]);
  return isStrainLabel(names[2], names[3]) ? 1 : 0;
}

int DrDataDescriptor::IsErrorResult() const {
  std::unique_ptr<DrDataSource> s(DrDescCreateSource(*this, 0));
  auto* db = dynamic_cast<DrDbDataSource*>(s.get());
  // An error label alone is not enough; the source must also lie at the one location accepted
  // here.
  if (!db || db->kind != 0 || db->dataLocation != kLocPElement3) return 0;
  char names[5][81];
  db->GetDescription(names[0], names[1], names[2], names[3], names[4]);
  return containsNoCase(names[2], "error") || containsNoCase(names[3], "error") ? 1 : 0;
}

// Looks at the coercions in turn until one averages over the target domain, where GetCoerce stops
// at the first. A request that cannot be read counts as having none.
int DrDataDescriptor::HasTargetAveraging() const {
  int st = 0;
  const DrDbDescriptor* d = record(&st);
  const DrDescRecord* table = d ? DrDescRecAddrRead(&st) : nullptr;
  if (!table) return 0;
  for (int i = 0; i < d->recordCount; ++i) {
    if (table[i].recordType != DR_REC_OPERATION || table[i].kind != DR_OP_COERCE) continue;
    const void* body = GetRecordBody(i, &st);
    DrOpCoerce c;
    // The comma copies the body before the domain is tested, and a null body skips both.
    if (body && (std::memcpy(&c, body, sizeof c), c.avgDomain == kAvgDomainTarget)) return 1;
  }
  return 0;
}
