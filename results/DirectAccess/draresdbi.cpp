/*
 * Checks and reshapes by-reference arguments, then passes them to the database's own creation
 * routines. Texts arrive as blank-filled fields with a length; the helpers trim them, normalise
 * names or copy whole fields once the length is known to suffice. Where one value serves several
 * records, it is repeated into a vector, because the routines beneath take one entry per record.
 * Bad counts and short texts are answered with kDbiBadArguments before the database is called.
 */
#include "results/DirectAccess/draresdbi.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "db/fa/lc/dblcquery.h"
#include "db/fa/lc/dbloadcase.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/respos.h"
#include "db/results/resaccess/restype.h"

namespace {

// Status of arguments that do not describe what they claim: a negative
// count or a text shorter than its fields.
constexpr int kDbiBadArguments = 1;
constexpr int kDbiField = 80;

// A field of a text without its trailing blanks.
std::string dbiText(const char* text, int length) {
  if (!text || length <= 0) return {};
  // Takes exactly `length` characters without looking for a terminator, so the caller's length
  // must not exceed its text.
  std::string s(text, static_cast<size_t>(length));
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// Upper-cased and left-justified.
std::string dbiName(const char* text, int length) {
  // "  crash 1  " becomes "CRASH 1"; blanks inside the name stay.
  std::string s = dbiText(text, length);
  const size_t start = s.find_first_not_of(' ');
  s = start == std::string::npos ? std::string() : s.substr(start);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // accented characters can have as plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// `count` fields of 80 characters, blank-filled, from a text of `length`.
bool dbiFields(const char* text, int length, int count, std::vector<char>* out) {
  // Three fields need 240 characters; a longer text is accepted and its rest ignored. A null text
  // fails even for a count of zero.
  if (count < 0 || !text || length < count * kDbiField) return false;
  out->assign(text, text + static_cast<size_t>(count) * kDbiField);
  return true;
}

}  // namespace

int DBI_RES_CREATE_LOAD_CASE(const char* name, int nameLen, const char* description, int descriptionLen,
                             const int* type, const char* dynamicName, int dynamicLen, const float* mapVariable,
                             const char* /*source*/, int /*sourceLen*/, int* id) {
  *id = 0;
  const std::string n = dbiName(name, nameLen);
  // A name of blanks only cannot identify a load case and is refused.
  if (n.empty()) return kDbiBadArguments;
  const std::string d = dbiText(description, descriptionLen);
  // An existing load case takes only the new description; the type, dynamic name and map variable
  // given are not applied to it. A failed lookup, or one without a positive id, leads on to
  // creation with the id zeroed again.
  if (DbGetLoadCaseId(n.c_str(), id) == 0 && *id > 0) return DbFModifyLoadCaseDescription(*id, d.c_str());
  *id = 0;
  const std::string dynamic = dbiName(dynamicName, dynamicLen);
  return DbCreateLoadCase(n.c_str(), *type, d.c_str(), 0, nullptr, dynamic.c_str(), *mapVariable, nullptr, id);
}

int DBI_RES_CREATE_GLOBAL_VARIABLES(const int* count, const int* resultCaseId, const char* labels, int labelsLen,
                                    const int* numericalForm, const int* coordSysType, const int* cid,
                                    const char* createdBy, int createdByLen, const float* values, int* ids) {
  std::vector<char> fields;
  if (!dbiFields(labels, labelsLen, *count, &fields)) return kDbiBadArguments;
  if (*count == 0) return 0;
  const size_t n = static_cast<size_t>(*count);
  // One form, type and frame stand for all the variables, so each is repeated *count times.
  const std::vector<int> forms(n, *numericalForm), types(n, *coordSysType), frames(n, *cid);
  const std::string by = dbiText(createdBy, createdByLen);
  return DbFCreateGlobalVariables(*count, *resultCaseId, fields.data(), forms.data(), types.data(), frames.data(),
                                  by.c_str(), values, ids);
}

int DBI_RES_CREATE_ELEM_POSITIONS(const int* count, const int* coordinateType, const float* coordinates, int* ids) {
  if (*count < 0) return kDbiBadArguments;
  // Positions are made singly and the first failure ends the loop: the ids before it are filled,
  // those after it untouched. Position 2 uses coordinates 8 to 11.
  for (int i = 0; i < *count; ++i)
    if (const int st = DbFCreateElemPositions(1, *coordinateType, coordinates + 4 * i, ids + i); st != 0) return st;
  return 0;
}

int DBI_RES_CREATE_SECT_POS(const int* count, const char* labels, int labelsLen, const int* coordinateType,
                            const float* coordinates, int* ids) {
  std::vector<char> fields;
  if (!dbiFields(labels, labelsLen, *count, &fields)) return kDbiBadArguments;
  if (*count == 0) return 0;
  // Only the type is shared; labels and coordinates are read separately for each section position.
  const std::vector<int> types(static_cast<size_t>(*count), *coordinateType);
  return DbFCreateSectPos(*count, fields.data(), types.data(), coordinates, ids);
}

int DBI_RES_CREATE_LAYERS(const int* count, const int* sectionPositionId, const int* layerNumber, int* ids) {
  if (*count < 0) return kDbiBadArguments;
  if (*count == 0) return 0;
  std::vector<int> sections(static_cast<size_t>(*count), *sectionPositionId), numbers(static_cast<size_t>(*count));
  // Numbers run upwards from the one given: three layers from 5 on are 5, 6 and 7, all in the same
  // section position.
  for (int i = 0; i < *count; ++i) numbers[static_cast<size_t>(i)] = *layerNumber + i;
  return DbFCreateLayers(*count, sections.data(), numbers.data(), ids);
}

int DBI_RES_CREATE_RES_TYPES(const int* count, const char* primary, int primaryLen, const char* secondary,
                             int secondaryLen, const int* dataType, const int* numericalForm, const char* createdBy,
                             int createdByLen, const int* unitType, int* ids) {
  std::vector<char> first, second;
  // Both texts must hold *count full fields before any type is made.
  if (!dbiFields(primary, primaryLen, *count, &first) || !dbiFields(secondary, secondaryLen, *count, &second))
    return kDbiBadArguments;
  if (*count == 0) return 0;
  const size_t n = static_cast<size_t>(*count);
  // Types made in one call share their data type, numerical form and unit; types that differ in
  // these need separate calls.
  const std::vector<int> types(n, *dataType), forms(n, *numericalForm), units(n, *unitType);
  const std::string by = dbiText(createdBy, createdByLen);
  return DbFCreateResTypes(*count, first.data(), second.data(), types.data(), forms.data(), by.c_str(), units.data(),
                           ids);
}
