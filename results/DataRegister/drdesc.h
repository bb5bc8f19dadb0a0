// The data descriptor: a results request in stored form. Its record holds
// the requested data type and location, a table of records (operations,
// data-source keys, embedded descriptors, list-sum weights) with their bodies
// in a data block, an optional list descriptor naming further result cases
// for the list operations, and up to ten labels. Descriptors are kept in the
// database with the model or in memory, shared by reference count, copied,
// compared by content and deleted with their whole tree.
#pragma once

#include <cstdint>
#include <cstdio>

#include "results/util/resdbrecord.h"

constexpr int DR_DESC_RECORD_BYTES = 10308;
constexpr int DR_DESC_TABLE_STEP = 200;
constexpr int DR_DESC_BLOCK_STEP = 40960;
constexpr int DR_DESC_MAX_LABELS = 10;
constexpr int DR_DESC_LABEL_BYTES = 1024;
constexpr int DR_STS_NO_EMBEDDED_VIEW = 4600303;
constexpr int DR_STS_DERIVE_TYPE_MISMATCH = 4600002;
constexpr int DR_STS_NO_LIST_MEMBER = 4600103;
constexpr int DR_STS_NOT_DB_SOURCE = 4600109;
constexpr int DR_STS_NO_FIRST_SOURCE = 4600115;
constexpr int DR_STS_BAD_EXPRESSION = 4600403;
constexpr int DR_STS_NO_LIST = 4600611;

struct DrOpCoerce;
class DrDataSource;
struct DrOpComplex;

// A request read back in names: texts of at most 80 characters.
struct DrRequestAttributes {
  char loadCase[81];
  char resultCase[81];
  char primary[81];
  char secondary[81];
  char layer[81];
  char derivation[81];
  char coordinates[81];
  char avgMethod[81];
  char avgDomain[81];
  char extrapolation[81];
  char complexForm[81];
  float complexAngle;
  int listFlag;        // 1 when the request combines a list of result cases
  int extraLayerFlag;  // 1 when the stored source merges further layers
};

// Record types of the record table.
enum DrDescRecordType { DR_REC_OPERATION = 0, DR_REC_SOURCE = 1, DR_REC_DESCRIPTOR = 2, DR_REC_WEIGHTS = 3 };

struct DrDescRecord {
  int32_t recordType;
  int32_t kind;  // operation kind, source kind, 0, or number of weights
  int32_t length;
  int32_t offset;  // of the body in the data block
};

struct DrDbDescriptor {
  int32_t opCount;
  int32_t sourceCount;
  int32_t descCount;
  int32_t dataType;
  int32_t dataLocation;
  int32_t maxCount;
  int32_t recordCount;
  RecordKey recordTableRef;
  int32_t maxSize;
  int32_t dataSize;
  RecordKey dataBlockRef;
  int32_t listCount;
  RecordKey listDescRef;  // {-1, 0}: no list
  int32_t labelCount;
  char labels[DR_DESC_MAX_LABELS][DR_DESC_LABEL_BYTES];
};
static_assert(sizeof(DrDbDescriptor) == DR_DESC_RECORD_BYTES);

constexpr RecordKey DR_DESC_NO_LIST{-1, 0};

class DrDataDescriptor : public ResDbInterface {
 public:
  // A new empty descriptor in the database or in memory.
  DrDataDescriptor(int dbBacked, int dataType, int dataLocation);
  // A view (readOnly) or owner of a stored descriptor.
  DrDataDescriptor(int readOnly, RecordKey ref);
  // A copy of the source in the given place, sharing its embedded
  // descriptors (copying those that live in the other place); without
  // keepList the copy has no list and no trailing list operation.
  DrDataDescriptor(const DrDataDescriptor& source, int dbBacked, int keepList);
  // An owning memory descriptor deletes its record tree.
  ~DrDataDescriptor() override;

  // Appends a record; 0.
  int AddRecord(int recordType, int kind, int length, const void* body);
  // Appends an operation, first removing a trailing list operation. For a
  // list sum (kind 9) length is the number of weights and body the weights.
  int AppendOperation(int kind, int length, const void* body);
  // Appends a data-source record of the source's kind and key bytes.
  int AddSource(int kind, int keyLength, const void* key);
  // Replaces the key bytes of the n-th data-source record (counted over
  // data-source records only), moving later bodies when the key grows; 0.
  int ReplaceSource(int n, int keyLength, const void* key);
  // Embeds a copy of the other descriptor (made here, list kept); 0.
  int AddDescriptor(const DrDataDescriptor& other);
  // Type of record index; 4 (and the status) when the table cannot be read, 4 and 13000215 for an
  // index past the records.
  int GetRecordType(int index, int* status) const;
  // Operation records: kind and body; a weights record: kind 9 and a shared
  // {count, weights} record valid until the next such call; other records:
  // kind 15 and null. The status of the record reads.
  int GetOperation(int index, int* kind, const void** body) const;
  const DrDescRecord* DrDescRecAddrRead(int* status) const;
  const char* DrDescDataAddrRead(int* status) const;
  DrDescRecord* DrDescRecAddrUpdate(int* status) const;
  char* DrDescDataAddrUpdate(int* status) const;
  // Body of record index; null when it cannot be read (13000215 for an index past the records).
  const void* GetRecordBody(int index, int* status) const;
  // A new view of the descriptor embedded at record index; null when the
  // record is not an embedded descriptor.
  DrDataDescriptor* GetDescriptor(int index) const;
  // The n-th source, counted from 0 over data-source records and embedded
  // descriptors together: a data source of the record's kind and key, or a
  // source over a view of the embedded descriptor (kind 6); null when there
  // is no such record or its source cannot be made. The caller deletes it.
  DrDataSource* CreateSource(int n) const;
  int GetTypeAndLocation(int* dataType, int* dataLocation) const;
  int SetTypeAndLocation(int dataType, int dataLocation);
  // listCount + 1; 0 when the record cannot be read.
  int GetListSize() const;
  // The list descriptor as a view; null without a list.
  DrDataDescriptor* GetListDescriptor() const;
  // Labels: at most 10 kept, each with at most 1023 characters.
  int SetLabels(int count, const char* const* texts);
  int GetLabelCount(int* count) const;
  // The first min(maximum, labelCount) labels, each with at most length
  // characters, into buffers of length + 1 bytes.
  int GetLabels(int maximum, int length, char** buffers) const;
  // 0 for equal requests, else the difference of the first unequal words (held within an int).
  int Compare(const DrDataDescriptor& other) const;
  // 0, the status of a record that cannot be read, or 4600303 for an
  // embedded descriptor without a view.
  int Validate() const;
  // Empties the descriptor, keeping its type, location and capacities.
  void Reset();
  // Every embedded descriptor, at every depth, gains a holder.
  void AddRefDescriptors() const;
  void Dump(std::FILE* out) const;

  // ---- requests built from names ----------------------------------------------------------
  // Every operation returns 0 or the status of the first name, register or
  // source that fails; nothing is added then. Register ids of -1 name no
  // register; others are looked up (never created) and embedded before the
  // operation that takes them, in operand order.

  // One stored result, averaged, extrapolated, transformed and derived as
  // named, with its complex form when the result is complex.
  int SetFromDatabase(const char* loadCase, const char* resultCase, const char* primary, const char* secondary,
                      const char* layer, const char* derivation, const char* coordText, const char* avgMethod,
                      const char* avgDomain, const char* extrapolation, const char* complexForm, float complexAngle);
  // Empties the request and makes an element scalar table its source; the
  // table's lookup status when it does not exist.
  int SetElemScalarSource(int tableId);
  int AddCoerce(const char* location, const char* derivation, const char* coordText, const char* avgMethod,
                const char* avgDomain, const char* extrapolation, int registerId, const char* registerType,
                const char* registerLocation);
  // Nothing is added to a Scalar request.
  int AddTransform(const char* coordText, int registerId);
  // Empties the request, then embeds the Scalar registers "$n" names (at
  // most 255 characters; 4600403 without operands or for a result type
  // other than the request's).
  int AddExpression(const char* expression);
  int AddMathOp(int firstRegister, const char* operation, int secondRegister);
  // 4600002 when the derivation's result type is not the request's.
  int AddDerive(int resultType, const char* coordText, const char* derivation, int registerId, int registerType);
  int AddDot(int first, int second);
  int AddCross(int first, int second);
  int AddScalarFromTensor(const char* coordText, const char* derivation, int registerId);
  int AddVectorFromTensor(const char* coordText, const char* derivation, int registerId);
  int AddScalarFromVector(const char* coordText, const char* derivation, int registerId);
  // Combinations of scalar registers into a vector or a tensor take no
  // record: nothing is added; 0.
  int AddCombineVector(int firstRegister, int secondRegister);
  int AddCombineTensor(int firstRegister, int secondRegister);
  // Overwrites the first complex-form record or appends one.
  int SetComplexForm(const DrOpComplex& form);
  // The angle is kept for the form "Angle" only.
  int SetComplexFormByName(const char* form, float angle);
  int AddTensorType(const char* name);
  int AddCompFlags(int flags);
  // The last coerce record (a new one without any) takes the location.
  int SetDataLocation(int location);
  // The first coerce record, or the default one.
  int GetCoerce(DrOpCoerce* out) const;
  // Every coerce record, of embedded requests at any depth too.
  int SetCoerceAll(const DrOpCoerce& coerce);

  // Lists of result cases: count members named by five arrays of names, or
  // by register ids. On a failure the request has no list.
  int SetListSources(int count, const char* const* loadCases, const char* const* resultCases,
                     const char* const* primaries, const char* const* secondaries, const char* const* layers);
  int SetListRegisters(int count, const int* registerIds);
  // The list made of count members: each a data source (its kind and key) or,
  // where registers[i] is given, that embedded request.
  int SetListMembers(int count, const DrDataSource* const* sources, const DrDataDescriptor* const* registers);
  // n = 0 merges the members; n = members + 1 sums them with the weights
  // (the request's own case first). 4600611 without a list, 4600703 for
  // another n.
  int AddListSum(int n, const float* weights);
  int AddListAverage();
  int AddListMinMax(int minimum, const char* method, const char* derivation);
  int AddListMax(const char* method, const char* derivation) { return AddListMinMax(0, method, derivation); }
  int AddListMin(const char* method, const char* derivation) { return AddListMinMax(1, method, derivation); }
  int AddListInterp(const char* globalVariable, float value, const char* interpMethod, const char* extrapMethod);
  int AddListInterpValue(float value, const char* interpMethod, const char* extrapMethod) {
    return AddListInterp("", value, interpMethod, extrapMethod);
  }

  // ---- requests read back ----------------------------------------------------------------
  // Member 0: the request's first source; member m: source m - 1 of the
  // list. 0 when there is no such source.
  int GetSourceLoadCaseId(int member) const;
  int GetSourceSubCaseId(int member) const;
  int GetSourceLayerId(int member) const;
  // 4600115 without a source, 4600109 when it is not a database source.
  int GetAttributes(DrRequestAttributes* out) const;
  // Room for 32 characters; 4600102 without a source.
  int GetSourceKindName(char* buffer) const;
  int GetSourceLayerCount() const;
  // The first source's extra layer names (buffers of 81 bytes), or new ones
  // stored with it; 4600102 without a source, 4600109 when it is not a
  // database source, else the source's status.
  int GetSourceLayerNames(char (*names)[81]) const;
  int SetSourceLayerNames(int count, const char* const* names);
  // Five arrays of at least listCount buffers of 81 bytes; 4600103 without
  // a list, 4600109 for a member that is not a database source.
  int GetListSourceDescriptions(char (*loadCases)[81], char (*resultCases)[81], char (*primaries)[81],
                                char (*secondaries)[81], char (*layers)[81]) const;
  int IsStrainResult() const;
  int IsErrorResult() const;
  int HasTargetAveraging() const;

  // The descriptor's record, its counts, offsets and lengths held against the blocks they describe;
  // null with the status of a block that cannot be had or DB_STS_HEAP_DAMAGED (after a message
  // naming the database) when one claims more room than its block gives.
  const DrDbDescriptor* record(int* status) const;
  DrDbDescriptor* recordForUpdate(int* status) const;

 private:
  void removeTrailingListOperation(DrDbDescriptor& d);
  // The stored record as it is, its counts unchecked: for the moment after a block it names was
  // replaced and before the record names the new one.
  DrDbDescriptor* storedForUpdate(int* status) const;
  // Whether index names one of the descriptor's records.
  bool inTable(int index) const;
  // After a copy of the record table: every embedded descriptor in the same
  // place gains holders (as AddRefDescriptors); one in the other place is
  // copied here.
  void shareEmbedded(int dbBacked);
};

// Deletes a stored descriptor: one holder less, and with the last one its
// embedded descriptors, list descriptor, record table, data block and record
// (the reference then reads {-1, -1}).
void DrDataDescriptorDeleteStored(RecordKey* ref);
// A copy of the source whose reference is handed out; the copy stays.
int DrDataDescriptorCopyToRef(const DrDataDescriptor& source, int dbBacked, RecordKey* ref, int keepList);
