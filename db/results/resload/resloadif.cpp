// Results-loading interface: load case lookup or creation and the record
// creators, over the load-case and results-access entries of the database.
#include "db/results/resload/resloadif.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "db/dbinit/dbanalysis.h"
#include "db/fa/lc/dbjob.h"
#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"
#include "platform/ifort/ifort.h"

namespace {

constexpr int kResLoadIfStrLen = 80;

// An incoming blank-padded string in 80 characters: `text` trimmed and
// terminated, `field` blank-padded to 80 and terminated.
struct ResLoadIfStr {
  // Both arrays start zeroed and have one byte more than the 80 characters, so the last byte
  // remains the terminator and no code has to write it. "WING" followed by two blanks, length 6,
  // gives the text "WING" and a field of "WING" with 76 blanks.
  char text[kResLoadIfStrLen + 1] = {};
  char field[kResLoadIfStrLen + 1] = {};
  ResLoadIfStr(const char* s, int length) {
    // A null pointer or a length of 0 or less counts as no characters, which gives an all-blank
    // field and an empty text.
    const size_t n = s && length > 0 ? static_cast<size_t>(length) : 0;
    ifort::copy(field, kResLoadIfStrLen, s ? s : "", n);
    const size_t used = ifort::lenTrim(field, kResLoadIfStrLen);
    std::memcpy(text, field, used);
  }
};

// Only the stored name is raised to upper case; the wanted one is compared as it came. A stored
// "Gust 1" therefore matches "GUST 1" but not "gust 1". The cast to unsigned char is needed
// because toupper is undefined for negative values.
int resLoadIfUpperCompare(const char* stored, const char* wanted) {
  std::string up(stored);
  for (char& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return up.compare(wanted);
}

// Count argument of the creators: 1 passes on, anything else is refused.
bool resLoadIfOneRecord(const int* count) { return count && *count == 1; }

}  // namespace

// Works through three stages, each entered only when the one before found nothing: analysis code
// with job and sequence number, then the load case name, then creation. Any status other than a
// "not found" ends the search at once, so a database failure can't lead to a second load case
// being created.
int RES_FIND_OR_CREATE_LOAD_CASE(const char* codeName, int codeNameLength, const char* jobName, int jobNameLength,
                                 const int* seq, const char* loadCaseName, int loadCaseNameLength, const int* type,
                                 const char* description, int descriptionLength, int* loadCaseId) {
  *loadCaseId = 0;
  const ResLoadIfStr code(codeName, codeNameLength), job(jobName, jobNameLength);
  ResLoadIfStr name(loadCaseName, loadCaseNameLength);
  const ResLoadIfStr desc(description, descriptionLength);

  int codeId = 0;
  int status = DbFGetAnalysisCodeId(code.text, &codeId);
  if (status == 0) {
    int jobId = 0;
    // The job id itself isn't used. The call serves to stop with the job's own status before the
    // load case is looked up by job and sequence.
    status = DbGetIdGivenJobNameCode(codeId, job.text, &jobId);
    if (status == 0) status = DbFGetLcIdGivenJobSeq(codeId, job.text, *seq, loadCaseId);
    if (status == 0) {
      // A load case found by job keeps its description unless the incoming one contains ";-". The
      // result of the change is ignored, since the load case has been found either way.
      if (std::strstr(desc.text, ";-")) (void)DbFModifyLoadCaseDescription(*loadCaseId, desc.text);
      return 0;
    }
    *loadCaseId = 0;
  }
  // These three statuses mean that the code, the job or the sequence number is unknown, and the
  // search goes on by name.
  if (status != DB_STS_ANAL_CODE_NOT_FOUND && status != DB_STS_JOB_NOT_FOUND && status != DB_STS_LOAD_CASE_NOT_FOUND)
    return status;

  status = DbGetIdGivenLoadCaseName(name.text, loadCaseId);
  if (status == 0) return 0;
  *loadCaseId = 0;
  if (status != DB_STS_LOAD_CASE_NOT_FOUND) return status;

  // codeId is still 0 when the analysis code wasn't found, so this pass runs only for a code that
  // was found with id 1. It walks the stored names one at a time, which needs
  // DbGetAllLoadCaseNames before the first DbGetNextLoadCaseName.
  if (codeId == 1) {
    int count = 0;
    status = DbCountLoadCases(&count);
    if (status != 0) return status;
    if (count > 0) {
      status = DbGetAllLoadCaseNames();
      if (status != 0) return status;
      for (int i = 0; i < count; ++i) {
        char stored[kResLoadIfStrLen + 1] = {};
        status = DbGetNextLoadCaseName(stored);
        if (status == DB_STS_END_OF_WALK) break;
        if (status != 0) return status;
        if (resLoadIfUpperCompare(stored, name.text) == 0) {
          // The id look-up has to use the spelling in the database, so the stored name replaces
          // the incoming one. Both arrays have 81 bytes, which makes the whole-array copy fit.
          std::memcpy(name.text, stored, sizeof stored);
          status = DbGetIdGivenLoadCaseName(name.text, loadCaseId);
          if (status == 0) return 0;
          *loadCaseId = 0;
          break;
        }
      }
    }
  }

  const char blank[kResLoadIfStrLen + 1] = {};
  int id = 0;
  // The new id goes into a local first, so the caller's value stays 0 if the creation fails.
  status = DbCreateLoadCase(name.text, *type, desc.text, 0, nullptr, blank, 0.0f, nullptr, &id);
  if (status == 0) *loadCaseId = id;
  return status;
}

// The label is handed on blank-padded to 80 characters and the created-by text trimmed; the other
// creators keep to the same split. Apart from count and the strings, the pointers are read without
// a test and must be valid, and values must point to six floats.
int RES_CREATE_GLOBAL_VARIABLE(const int* count, const int* resultCaseId, const char* label, int labelLength,
                               const int* numericalForm, const int* coordSysType, const int* cid, const char* createdBy,
                               int createdByLength, int* id, const float* values) {
  if (!resLoadIfOneRecord(count)) return 1;
  const ResLoadIfStr l(label, labelLength), by(createdBy, createdByLength);
  const int rc = *resultCaseId, form = *numericalForm, cst = *coordSysType, frame = *cid;
  float v[6];
  std::copy(values, values + 6, v);
  int newId = 0;
  const int status = DbFCreateGlobalVariables(1, rc, l.field, &form, &cst, &frame, by.text, v, &newId);
  if (status == 0) *id = newId;
  return status;
}

int RES_CREATE_ELEM_POSITION(const int* count, const int* coordinateType, const float* c1, const float* c2,
                             const float* c3, const float* c4, int* id) {
  if (!resLoadIfOneRecord(count)) return 1;
  // The database call takes the coordinates as one array, so the four separate arguments are
  // gathered in order, c1 first.
  const float c[4] = {*c1, *c2, *c3, *c4};
  int newId = 0;
  const int status = DbFCreateElemPositions(1, *coordinateType, c, &newId);
  if (status == 0) *id = newId;
  return status;
}

// Takes two coordinates, where an element position takes four, and passes the coordinate type by
// address as an array of one.
int RES_CREATE_SECTION_POSITION(const int* count, const char* label, int labelLength, const int* coordinateType,
                                const float* c1, const float* c2, int* id) {
  if (!resLoadIfOneRecord(count)) return 1;
  const ResLoadIfStr l(label, labelLength);
  const int type = *coordinateType;
  const float c[2] = {*c1, *c2};
  int newId = 0;
  const int status = DbFCreateSectPos(1, l.field, &type, c, &newId);
  if (status == 0) *id = newId;
  return status;
}

// The section position must be given by its id, such as the one RES_CREATE_SECTION_POSITION
// returned.
int RES_CREATE_LAYER(const int* count, const int* sectionPositionId, const int* layerId, int* id) {
  if (!resLoadIfOneRecord(count)) return 1;
  const int section = *sectionPositionId, layer = *layerId;
  int newId = 0;
  const int status = DbFCreateLayers(1, &section, &layer, &newId);
  if (status == 0) *id = newId;
  return status;
}

// Both labels go on as padded fields, so a missing secondary label arrives as 80 blanks and not as
// a null pointer.
int RES_CREATE_RESULT_TYPE(const int* count, const char* primaryLabel, int primaryLength, const char* secondaryLabel,
                           int secondaryLength, const int* dataType, const int* numericalForm, const char* createdBy,
                           int createdByLength, const int* unitType, int* id) {
  if (!resLoadIfOneRecord(count)) return 1;
  const ResLoadIfStr p(primaryLabel, primaryLength), s(secondaryLabel, secondaryLength), by(createdBy, createdByLength);
  const int data = *dataType, form = *numericalForm, unit = *unitType;
  int newId = 0;
  const int status = DbFCreateResTypes(1, p.field, s.field, &data, &form, by.text, &unit, &newId);
  if (status == 0) *id = newId;
  return status;
}
