// Responses and their entity lists.
#include "db/fem/elem/dbresponse.h"

#include <string>
#include <vector>

#include "db/util/dbhandle.h"
#include "db/util/dbhooks.h"

namespace {

// Result value of an engine result.
int respValue(const KdbResult& r) { return r.isOk() ? 0 : r.value(); }

}  // namespace

// The name check runs over ResponseBase, so a name held by a base row that is not a Response is
// refused as well. The status returned is that of the insert alone; the attributes are written
// afterwards, into the row that now exists.
int DbCreateResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                     double attributeA, double attributeB) {
  // A name names one response: an existing one is a duplicate key.
  KdbRef<ResponseBase> same;
  if (ResponseBase::lookup(same, name ? name : "").isOk()) return KdbResult(kdbDuplicate).value();
  ResponseBaseid key;
  KdbRef<ResponseBase> last;
  // Ids are numbered across ResponseBase rows, not per solution type: with 7 as the largest id in
  // use the new row gets 8, and when the lookup yields no row numbering starts at 1.
  KdbResult r = ResponseBase::lookupMax(key, 0, last);
  const int id = r.isOk() ? last->id() + 1 : 1;
  KdbRef<Response> response;
  // The insert takes only name, solution type and id, the three values that also form the
  // ResponseAllKey used for re-keying; DbSetResponseAttributes fills the rest.
  r = Response::insert(response, name ? name : "", solutionType, id);
  if (r.isOk())
    (void)DbSetResponseAttributes(response, responseType, regionId, refCode, elementType, attributeA, attributeB);
  return respValue(r);
}

int DbFCreateResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                      double attributeA, double attributeB) {
  return DbCreateResponse(name, solutionType, responseType, regionId, refCode, elementType, attributeA, attributeB);
}

// A null name is looked up as an empty one, here as in the create and modify calls.
int DbLookupResponseBase(const char* name, KdbRef<ResponseBase>& response) {
  return respValue(ResponseBase::lookup(response, name ? name : ""));
}

// Names are found through the base row, and asResponse() then gives the Response behind it. When
// the lookup fails, response keeps what it held before.
int DbLookupResponse(const char* name, KdbRef<Response>& response) {
  KdbRef<ResponseBase> base;
  const int st = DbLookupResponseBase(name, base);
  if (st == 0) response = base->asResponse();
  return st;
}

// All six setters run before the one update(), so the row is written once for the whole set. Name,
// solution type and id are left alone because they belong to the key. The return is the constant
// 0, so callers get no status from the setters or the update.
int DbSetResponseAttributes(KdbRef<Response>& response, int responseType, int regionId, int refCode, int elementType,
                            double attributeA, double attributeB) {
  (void)response->set_responseType(responseType);
  (void)response->set_regionId(regionId);
  (void)response->set_refCode(refCode);
  (void)response->set_elementType(elementType);
  (void)response->set_attributeA(attributeA);
  (void)response->set_attributeB(attributeB);
  (void)response.update();
  return 0;
}

// Every output pointer is written without a test, so none may be null.
int DbFGetResponse(const KdbRef<Response>& response, int* solutionType, int* id, int* responseType, int* regionId,
                   int* refCode, int* elementType, double* attributeA, double* attributeB) {
  *solutionType = response->solutionType();
  *id = response->id();
  *responseType = response->responseType();
  *regionId = response->regionId();
  *refCode = response->refCode();
  *elementType = response->elementType();
  *attributeA = response->attributeA();
  *attributeB = response->attributeB();
  return 0;
}

// The outputs are filled only when the name is found; on any other status they keep the caller's
// values.
int DbFGetResponseByName(const char* name, int* solutionType, int* id, int* responseType, int* regionId, int* refCode,
                         int* elementType, double* attributeA, double* attributeB) {
  KdbRef<Response> response;
  const int st = DbLookupResponse(name, response);
  if (st == 0)
    (void)DbFGetResponse(response, solutionType, id, responseType, regionId, refCode, elementType, attributeA,
                         attributeB);
  return st;
}

int DbModifyResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                     double attributeA, double attributeB) {
  KdbRef<Response> response;
  int st = DbLookupResponse(name, response);
  if (st != 0) return st;
  st = DbSetResponseAttributes(response, responseType, regionId, refCode, elementType, attributeA, attributeB);
  // Solution type is a key part, so it changes through an update with a complete new key, in which
  // name and id stay the same. A row with id 5 moved from type 1 to type 2 is still id 5. With an
  // equal type this step is skipped. The attributes have already been updated by now, whatever
  // status the re-key gives.
  if (response->solutionType() != solutionType)
    st = respValue(response.update(ResponseAllKey(name ? name : "", solutionType, response->id())));
  return st;
}

int DbFModifyResponse(const char* name, int solutionType, int responseType, int regionId, int refCode, int elementType,
                      double attributeA, double attributeB) {
  return DbModifyResponse(name, solutionType, responseType, regionId, refCode, elementType, attributeA, attributeB);
}

int DbDeleteResponse(const char* name) {
  KdbRef<Response> response;
  const int st = DbLookupResponse(name, response);
  if (st != 0) return st;
  // The test has to come before remove(), so that a response still in use keeps its row; the
  // caller must drop the references first.
  if (response.getReferenceCount() != 0) return DB_STS_RESPONSE_REFERENCED;
  return respValue(response.remove());
}

int DbFDeleteResponse(const char* name) { return DbDeleteResponse(name); }

int DbCountResponses(int* count) {
  *count = Response::getCount();
  return 0;
}

int DbFCountResponses(int* count) { return DbCountResponses(count); }

// The count is written only when the response is found.
int DbCountResponseEntities(const char* name, int* count) {
  KdbRef<Response> response;
  const int st = DbLookupResponse(name, response);
  if (st == 0) *count = response->entityList().getCount();
  return st;
}

// There is no capacity argument: ids must have room for the whole list, whose length
// DbCountResponseEntities gives.
int DbGetResponseEntities(const char* name, int* ids) {
  KdbRef<Response> response;
  const int st = DbLookupResponse(name, response);
  if (st != 0) return st;
  const KdbVarArray<std::int32_t> list = response->entityList();
  const int n = list.getCount();
  for (int i = 0; i < n; ++i) ids[i] = list.get(i);
  return 0;
}

// Appends behind the entries already held. Ids are neither sorted nor compared, so a repeated id
// is stored twice. A count of 0 or less changes nothing and returns the lookup's status.
int DbAddResponseEntities(const char* name, int count, const int* ids) {
  KdbRef<Response> response;
  const int st = DbLookupResponse(name, response);
  if (st != 0 || count <= 0) return st;
  KdbVarArray<std::int32_t> list = response->entityList();
  // The old length is the first free index: with 3 entries held and 2 to add, the list is resized
  // to 5 and the new ids go to indexes 3 and 4.
  const int start = list.getCount();
  // One resize for the whole batch, then the values in order.
  if (!list.setSize(start + count).isOk()) return st;
  for (int i = 0; i < count; ++i) (void)list.set(start + i, ids[i]);
  (void)response.update();
  return st;
}

int DbFAddResponseEntities(const char* name, int count, const int* ids) {
  return DbAddResponseEntities(name, count, ids);
}

int DbClearResponseEntities(const char* name) {
  KdbRef<Response> response;
  const int st = DbLookupResponse(name, response);
  if (st != 0) return st;
  KdbVarArray<std::int32_t> list = response->entityList();
  (void)list.removeAll();
  (void)response.update();
  return 0;
}

int DbFClearResponseEntities(const char* name) { return DbClearResponseEntities(name); }

// Replaces the list by clearing and then appending. With a count of 0 the response is left with an
// empty list; for an unknown name nothing is appended.
int DbSetResponseEntities(const char* name, int count, const int* ids) {
  const int st = DbClearResponseEntities(name);
  return st == 0 ? DbAddResponseEntities(name, count, ids) : st;
}

int DbFSetResponseEntities(const char* name, int count, const int* ids) {
  return DbSetResponseEntities(name, count, ids);
}

namespace {

// The collected names as the script array.
int respNamesToScript(const std::vector<std::string>& names, SmValue* value) {
  if (names.empty()) return 0;
  // texts only borrows the character pointers of names, so names must stay unchanged until the
  // hook has returned.
  std::vector<const char*> texts;
  texts.reserve(names.size());
  for (const std::string& n : names) texts.push_back(n.c_str());
  return dbScriptArrayHooks().setStringArray(value, static_cast<int>(texts.size()), texts.data(),
                                             DB_RESPONSE_NAME_LENGTH);
}

}  // namespace

int DbGetAllResponseNames(SmValue* names) {
  if (!Db::m_current) return respValue(KdbResult(kdbNoDatabase, -1));
  KdbIter<Response> it;
  const KdbResult r = Db::m_current->getAll(it, Response::entity);
  if (!r.isOk()) return respValue(r);
  // The names are copied into strings because the one response reference is moved on to another
  // row by each next().
  std::vector<std::string> found;
  KdbRef<Response> response;
  while (it.next(response).isOk()) found.emplace_back(response->name().c_str());
  return respNamesToScript(found, names);
}

int DbGetResponseNamesOfSolution(int solutionType, SmValue* names) {
  if (!Db::m_current) return respValue(KdbResult(kdbNoDatabase, -1));
  KdbIter<ResponseBase> it;
  const KdbResult r = Db::m_current->partialLookup(it, ResponseBasesolution_name(solutionType, ""), 1);
  if (!r.isOk()) return respValue(r);
  std::vector<std::string> found;
  KdbRef<ResponseBase> base;
  while (it.next(base).isOk()) {
    // This walk goes over ResponseBase, where a row need not be a Response. Such rows give a null
    // asResponse() and are left out; DbGetAllResponseNames walks Response rows directly and needs
    // no such test.
    if (!base->asResponse().isNull()) found.emplace_back(base->name().c_str());
  }
  return respNamesToScript(found, names);
}
