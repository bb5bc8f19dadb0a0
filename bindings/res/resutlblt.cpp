// The results utilities' built-ins (argument checks by wrapper letters, the
// routine's status as result), their by-reference entries, the pick-list
// count shim and the script functions called by name.
#include "bindings/res/resutlblt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bindings/common/dbblt.h"
#include "bindings/kvs/arrsymb.h"
#include "db/results/resaccess/globalvar.h"
#include "db/results/resaccess/respos.h"
#include "results/util/resarith.h"
#include "results/util/rescreate.h"
#include "results/util/resdbquery.h"
#include "results/util/resextract.h"
#include "results/util/reshistory.h"
#include "results/util/respath.h"
#include "results/util/resutlcid.h"
#include "results/util/resutlids.h"
#include "sm/execute/smexe.h"
#include "sm/interface/smexec.h"
#include "sm/interface/smmsg.h"
#include "sm/interface/sminit.h"
#include "sm/interface/smvalue.h"
#include "sm/symfunc/smsymb.h"
#include "utilities/memory/mem.h"
#include "utilities/sys/appbyref.h"

namespace {

// Moves calls and data between the interpreter and the results routines, in both directions. A
// script call is matched against its letter string, its arguments are read from a DbBltArgs by
// position, and the routine's lists and texts are collected in C++ containers before they go into
// script variables, which happens on status 0; the status becomes the call's result. The
// by-reference entries skip that machinery: they dereference scalars, wrap counted texts in
// DbRefText and let the routine write straight into the caller's arrays. The functions at the end
// run the other way and call script functions by name. ResUtlBltRegister has to run before scripts
// can find the built-ins by name.
constexpr int kResBltSizeMismatch = 4500001;  // a text longer than its variable
// Also the answer for an unsuitable variable: the two text stores return it for a null cell or a
// non-string before they size anything, and resBltStoreInts turns any non-zero code of
// ArrInt1dToSymb into it.
constexpr int kResBltNoMemory = 4500003;      // a variable cannot be sized
// Doubles as the width of fixed character fields: resBltResultInfo steps through its titles by it,
// and two by-reference entries view a flat buffer as rows of this many characters. Changing it
// shifts those layouts as well as the name cut.
constexpr int kResBltNameLength = 80;         // global-variable names and layer labels
constexpr int kResBltMaxComponents = 6;       // values of one global variable
// Path results use this length too, for both of their position arrays.
constexpr int kResBltNodalExtremes = 6;       // extreme positions of nodal values
// resBltResultInfo asks for this many positions as well, whatever kind of result it describes.
constexpr int kResBltExtremes = 12;           // extreme positions with points within elements
constexpr int kResBltLocationValues = 4;      // parametric values or coordinates of a location

// Turns a negative count into 0, so that array lengths derived from it never go below zero; -3
// gives 0. The callers still hand the raw count to the routine, which can then judge a negative
// value itself. The long return type makes the products formed from it long as well.
long resBltCount(int n) { return n > 0 ? n : 0; }

// Components of a results-table data type (1 scalar, 2 vector, 3 tensor);
// 1 for any other type, so that at least one value per entity is readable.
long resBltComponents(int dataType) {
  const int n = ResUtlComponentCount(dataType);
  return n > 0 ? n : 1;
}

// The ids into an integer variable 1 .. n; an empty list leaves it alone.
int resBltStoreInts(const std::vector<int>& values, SmValue* cell) {
  if (values.empty()) return 0;
  // The bounds start at 1, so three ids fill elements 1 to 3. The callee's own error code is not
  // passed on.
  return ArrInt1dToSymb(static_cast<int>(values.size()), values.data(), 1, cell) == 0 ? 0 : kResBltNoMemory;
}

// The texts into a string variable 1 .. n, each cut to the variable's
// declared length; an empty list leaves it alone.
int resBltStoreTexts(const std::vector<std::string>& texts, SmValue* cell) {
  if (texts.empty()) return 0;
  // The type is tested before the variable is resized, so a variable of another kind keeps its
  // contents. The mask strips the other bits that dataType can carry.
  if (!cell || (cell->dataType & SM_TYPE_MASK) != SM_TYPE_STRING) return kResBltNoMemory;
  const int bounds[2] = {1, static_cast<int>(texts.size())};
  if (SmVirtualAllocate(cell, 1, bounds) != 0) return kResBltNoMemory;
  // The data address is taken after the allocation, because sizing the variable can give it new
  // storage.
  char* data = static_cast<char*>(SmSymbDataPtr(cell));
  if (!data) return kResBltNoMemory;
  // A negative declared length counts as 0; converted directly to size_t it would become a huge
  // room and the copy below would no longer be cut.
  const std::size_t room = static_cast<std::size_t>(std::max(cell->maxLen, 0));
  for (std::size_t e = 0; e < texts.size(); ++e) {
    // Elements lie room + 1 bytes apart, the extra byte being for the terminator. With a declared
    // length of 8, the third element (e = 2) starts at byte 18.
    char* element = data + e * (room + 1);
    // A text of 12 characters in a variable of length 8 keeps its first 8, and the terminator
    // lands on byte 8, the last of its slot. No error is reported for the cut.
    const std::size_t n = std::min(texts[e].size(), room);
    std::memcpy(element, texts[e].data(), n);
    element[n] = '\0';
  }
  return 0;
}

// The first 80 characters of a name argument.
std::string resBltName(const char* text) { return std::string(text ? text : "").substr(0, kResBltNameLength); }

// Values of a new element result: a set per element ("c") or the given
// number of sets of each element ("n"), each of the data type's components.
long resBltElemValueCount(DbBltArgs& a) {
  const long count = resBltCount(a.i(3));
  const char* layout = a.s(7);
  long sets = count;
  // Only the first letter counts, in either case. A null text or any other letter leaves one set
  // per element, and argument 8 is then not read here.
  if (layout && (layout[0] == 'n' || layout[0] == 'N')) {
    const int* perElement = a.ia(8, count);
    sets = 0;
    // A negative entry adds nothing, so it cannot shrink the total that the other elements need.
    for (long e = 0; e < count; ++e) sets += resBltCount(perElement[e]);
  }
  // With 3 elements holding 4, 3 and 4 sets and three components per set, the "n" layout needs 11
  // * 3 = 33 values; the "c" layout needs 3 * 3 = 9.
  return sets * resBltComponents(a.i(6));
}

// The number of values asked of argument 7 is nodes times components: 10 nodes with three
// components need 30. An unknown data type still asks for one value per node, and the type itself
// goes on unchanged for the routine to judge.
int resBltCreateNodal(DbBltArgs& a) {
  const long count = resBltCount(a.i(3));
  return ResUtlCreateNodalResult(a.ia(0, 5), a.s(1), a.s(2), a.i(3), a.ia(4, count), a.s(5), a.i(6),
                                 a.ra(7, count * resBltComponents(a.i(6))));
}

// The value count is worked out first because it depends on the layout letter and the sets per
// element. Argument 8 is requested with one entry per element in the call itself, whichever layout
// is chosen.
int resBltCreateElem(DbBltArgs& a) {
  const long count = resBltCount(a.i(3));
  const long values = resBltElemValueCount(a);
  return ResUtlCreateElemResult(a.ia(0, 5), a.s(1), a.s(2), a.i(3), a.ia(4, count), a.s(5), a.i(6), a.s(7),
                                a.ia(8, count), a.ra(9, values));
}

// The pattern of the list built-ins: the routine fills vectors, the count goes out whatever the
// status, and the variables are filled while the status is 0. Since an empty list leaves its
// variable alone, a script must look at the count before it reads the variable, which may still
// hold the values of an earlier call.
int resBltLoadcases(DbBltArgs& a) {
  std::vector<int> ids, counts;
  int status = ResUtlGetLoadcases(&ids, &counts);
  *a.I(0) = static_cast<int>(ids.size());
  if (status == 0) status = resBltStoreInts(ids, a.v(1));
  // Skipped when storing the ids failed. If this store fails instead, the ids are already in the
  // script's variable and stay there.
  if (status == 0) status = resBltStoreInts(counts, a.v(2));
  return status;
}

int resBltSubcases(DbBltArgs& a) {
  std::vector<int> ids;
  int status = ResUtlGetSubcases(a.i(0), &ids);
  *a.I(1) = static_cast<int>(ids.size());
  if (status == 0) status = resBltStoreInts(ids, a.v(2));
  return status;
}

// One count governs both input arrays, so entry k of the load cases belongs with entry k of the
// result cases. The two output lists share a single count too, taken from the primary ids.
int resBltResultIds(DbBltArgs& a) {
  const long n = resBltCount(a.i(0));
  std::vector<int> primary, secondary;
  int status = ResUtlGetResultIds(a.i(0), a.ia(1, n), a.ia(2, n), &primary, &secondary);
  *a.I(3) = static_cast<int>(primary.size());
  if (status == 0) status = resBltStoreInts(primary, a.v(4));
  if (status == 0) status = resBltStoreInts(secondary, a.v(5));
  return status;
}

int resBltResultLayers(DbBltArgs& a) {
  // The script passes the same five-element array as for the other result calls; the layer query
  // takes the first four.
  const int* ids = a.ia(0, 5);
  std::vector<int> layers;
  std::vector<std::string> labels;
  int status = ResUtlGetResultLayers(ids[0], ids[1], ids[2], ids[3], &layers, &labels);
  *a.I(1) = static_cast<int>(layers.size());
  if (status == 0) status = resBltStoreInts(layers, a.v(2));
  // Layer ids are stored before their labels, and element k of one goes with element k of the
  // other. A label longer than the string variable's declared length is cut without an error.
  if (status == 0) status = resBltStoreTexts(labels, a.v(3));
  return status;
}

// Names of global variables: the count, then the names into the variable.
int resBltNames(int status, const std::vector<std::string>& names, int* count, SmValue* cell) {
  *count = static_cast<int>(names.size());
  // A failing status passes through unchanged and the variable stays as it was, although the count
  // has already been written.
  return status == 0 ? resBltStoreTexts(names, cell) : status;
}

int resBltGlobalVars(DbBltArgs& a) {
  std::vector<std::string> names;
  const int status = ResUtlGetGlobalVars(&names);
  return resBltNames(status, names, a.I(0), a.v(1));
}

// The count argument sizes the request for the case ids; a negative one requests none but reaches
// the routine as given.
int resBltGVsForResCases(DbBltArgs& a) {
  std::vector<std::string> names;
  const int status = ResUtlGetGVsForResCases(a.i(0), a.ia(1, resBltCount(a.i(0))), &names);
  return resBltNames(status, names, a.I(2), a.v(3));
}

int resBltGVsForLoadCase(DbBltArgs& a) {
  std::vector<std::string> names;
  const int status = ResUtlGetGVsForLoadCase(a.i(0), &names);
  return resBltNames(status, names, a.I(1), a.v(2));
}

// The two reals and the text are handed on as they come, with no check here of their order or of
// the letter; the routine's status tells the script whether they were accepted.
int resBltSubcasesByGV(DbBltArgs& a) {
  std::vector<int> ids;
  int status = ResUtlGetSubcasesByGV(a.i(0), a.s(1), a.i(2), a.r(3), a.r(4), a.s(5), &ids);
  *a.I(6) = static_cast<int>(ids.size());
  if (status == 0) status = resBltStoreInts(ids, a.v(7));
  return status;
}

int resBltCalc(DbBltArgs& a) {
  // The lengths come from the script's arrays themselves, not from count arguments. The length of
  // the result array goes along as the capacity, so the routine can know how much room it has.
  const int countA = a.n(0), countB = a.n(2), capacity = a.n(3);
  return ResUtlCalcResults(countA, a.ra(0), a.s(1), countB, a.ra(2), capacity, a.ra(3));
}

int resBltTransform(DbBltArgs& a) {
  // The output must hold items times values per item: 4 items of 3 values need 12. For the input
  // no minimum is requested; its actual length is passed to the routine instead.
  const long need = resBltCount(a.i(0)) * resBltCount(a.i(1));
  return ResUtlTransformResults(a.i(0), a.i(1), a.n(2), a.ra(2), a.i(3), a.i(4), a.ra(5, need));
}

int resBltResultType(DbBltArgs& a) {
  const int* ids = a.ia(0, 5);
  return ResUtlGetResultType(ids[0], ids[1], ids[2], ids[3], a.I(1));
}

int resBltTransformNodal(DbBltArgs& a) {
  // Argument 4 is the only value array of this call, so it brings the values in and takes the
  // transformed ones back; a script that needs the originals must copy them first. For 10 nodes of
  // 3 values it must hold 30.
  const long count = resBltCount(a.i(0));
  return ResUtlTransformNodalResults(a.i(0), a.ia(1, count), a.i(2), a.i(3), a.ra(4, count * resBltCount(a.i(3))));
}

// The result's three description texts, each at most 79 characters in an
// 80-character field, into the first three elements of the string array,
// each cut to the array's declared length.
int resBltResultInfo(DbBltArgs& a) {
  // One flat block of 3 * 80 = 240 characters; title t starts at 80 * t.
  char titles[3 * kResBltNameLength];
  // The numeric outputs and the extreme positions go straight into the script's variables. Only
  // the titles take the detour through a local block, because the script's string length can
  // differ from 80.
  const int status = ResUtlCGetResultInfo(a.ia(0, 5), titles, a.I(2), a.I(3), a.I(4), a.I(5), a.I(6),
                                          a.ia(7, kResBltExtremes), a.ia(8, kResBltExtremes));
  // Leaves before the titles are read, since the block is not initialised here and may hold
  // nothing usable after a failure.
  if (status != 0) return status;
  char** texts = a.sa(1);
  const std::size_t room = static_cast<std::size_t>(std::max(a.maxLen(1), 0));
  for (int t = 0; t < 3; ++t) {
    const char* field = titles + t * kResBltNameLength;
    // strnlen never looks beyond the 80 characters of the field, so a title without a terminator
    // cannot run into the next one. With a declared length of 40, a title of 79 characters is cut
    // to 40.
    const std::size_t n = std::min(strnlen(field, kResBltNameLength), room);
    std::memcpy(texts[t], field, n);
    // Needs one byte beyond the declared length: at a length of 40 a cut title puts its terminator
    // at index 40.
    texts[t][n] = '\0';
  }
  return 0;
}

int resBltResultsCids(DbBltArgs& a) {
  const long count = resBltCount(a.i(2));
  // Sized by the clamped count, because a negative number turned into size_t would ask for an
  // enormous vector. The codes are collected here and reach the script's variable only when the
  // routine succeeds; for a count of 0 the variable is left alone.
  std::vector<int> codes(static_cast<std::size_t>(count));
  const int status = ResUtlCGetResultsCids(a.ia(0, 5), a.i(1), a.i(2), a.ia(3, count), codes.data());
  return status == 0 ? resBltStoreInts(codes, a.v(4)) : status;
}

// The target names of the target form: the script's elements, empty texts
// for a count beyond them.
std::vector<const char*> resBltTargetNames(DbBltArgs& a, int countArg, int namesArg) {
  const long count = resBltCount(a.i(countArg));
  // Starting with empty texts means that no entry is ever null, even when the script declares more
  // targets than it supplies.
  std::vector<const char*> names(static_cast<std::size_t>(count), "");
  char** own = a.sa(namesArg);
  // Stops at the smaller of the two numbers. A count of 5 with 3 script elements leaves the last
  // two names empty; a count of 2 with 3 elements ignores the third. The pointers are borrowed
  // from the arguments, so the vector must not outlive them.
  for (long k = 0; k < std::min<long>(count, a.n(namesArg)); ++k) names[static_cast<std::size_t>(k)] = own[k];
  return names;
}

int resBltExtractNodal3(DbBltArgs& a) {
  // The routine receives the vector's size rather than argument 9, so a negative count arrives as
  // 0 and the number always matches the pointers. The vector is a named local because its storage
  // has to last through the call.
  const std::vector<const char*> names = resBltTargetNames(a, 9, 10);
  return ResUtlExtractNodalTargets(a.ia(0, 5), a.s(1), a.s(2), a.s(3), a.s(4), a.s(5), a.s(6), a.s(7), a.r(8),
                                   static_cast<int>(names.size()), names.data(), a.I(11), a.I(12), a.v(13), a.v(14),
                                   a.ia(15, kResBltNodalExtremes), a.ia(16, kResBltNodalExtremes));
}

// A text into a string scalar: a growable string takes the whole text, a
// declared one only when the text fits its length (4500001 otherwise, the
// string unchanged); 4500003 for another kind of variable or without
// memory.
int resBltStoreText(const std::string& text, SmValue* cell) {
  int type = 0, dimensions = 0;
  if (!cell) return kResBltNoMemory;
  // Asks for type and number of dimensions, since only a string scalar is accepted; a string array
  // is refused below like a number.
  SmSymbGetInfo(cell, &type, nullptr, &dimensions);
  // The argument cell can stand for another one. The flags and the declared length are therefore
  // read from the resolved cell, which is also the one written to.
  SmValue* resolved = SmSymbResolve(cell);
  if (type != SM_TYPE_STRING || dimensions != 0 || !resolved) return kResBltNoMemory;
  const int length = static_cast<int>(text.size());
  const bool growable = (resolved->flags & SM_FLAG_VIRTUAL_STRING) != 0;
  // Tested before anything is written, so a script string that is too short keeps its old text. A
  // text of 12 characters in a string declared with 10 gives 4500001, while one of exactly 10
  // fits.
  if (!growable && length > resolved->maxLen) return kResBltSizeMismatch;
  // An empty text still asks for one character, so the allocation is never for length 0.
  if (growable && SmVirtStrAllocate(resolved, std::max(length, 1)) != 0) return kResBltNoMemory;
  int maxLen = 0, count = 0;
  char* target = nullptr;
  // The address is fetched after the growth above, which can move the string, and the length is
  // read back so that the copy depends on the room really obtained.
  SmSymbGetStrPtr(resolved, 0, &maxLen, &count, &target);
  if (!target || maxLen < length) return kResBltNoMemory;
  std::memcpy(target, text.data(), text.size());
  // The terminator goes behind the text, not behind the room, so a shorter text replaces a longer
  // one completely.
  target[length] = '\0';
  return 0;
}

int resBltResultEntities(DbBltArgs& a) {
  std::string text;
  // The text is taken at full length first. Unlike titles and labels it is never cut: a declared
  // string that is too short yields 4500001, so a script does better with a growable one.
  const int status = ResUtlGetResultEntities(a.ia(0, 5), &text);
  return status == 0 ? resBltStoreText(text, a.v(1)) : status;
}

// The result cases of a history: n load case and result case ids and the
// primary, secondary and layer ids common to all.
constexpr int kResBltHistoryCommon = 3;

int resBltNodalHistory(DbBltArgs& a) {
  // n is the length requested for both case id arrays; the common ids have a fixed length of
  // three. The empty texts and the 0.0 in the call take the places of the four options and the
  // angle that the second form lets the script set.
  const long n = resBltCount(a.i(0));
  return ResUtlExtractNodalHist(a.i(0), a.ia(1, n), a.ia(2, n), a.ia(3, kResBltHistoryCommon), a.s(4), a.s(5), a.s(6),
                                "", "", "", "", 0.0f, a.I(7), a.I(8), a.v(9), a.v(10), a.v(11), a.v(12));
}

// Reaches the same routine as the first form, with arguments 7 to 11 filling the option places.
// The outputs therefore sit five positions later: the first integer is argument 12 instead of 7.
int resBltNodalHistory2(DbBltArgs& a) {
  const long n = resBltCount(a.i(0));
  return ResUtlExtractNodalHist(a.i(0), a.ia(1, n), a.ia(2, n), a.ia(3, kResBltHistoryCommon), a.s(4), a.s(5), a.s(6),
                                a.s(7), a.s(8), a.s(9), a.s(10), a.r(11), a.I(12), a.I(13), a.v(14), a.v(15), a.v(16),
                                a.v(17));
}

// Adds a target count and a name array at 12 and 13 to the second form, which moves the outputs
// two positions further, to 14 and beyond.
int resBltNodalHistory3(DbBltArgs& a) {
  const long n = resBltCount(a.i(0));
  const std::vector<const char*> names = resBltTargetNames(a, 12, 13);
  return ResUtlExtractNodalHistTargets(a.i(0), a.ia(1, n), a.ia(2, n), a.ia(3, kResBltHistoryCommon), a.s(4), a.s(5),
                                       a.s(6), a.s(7), a.s(8), a.s(9), a.s(10), a.r(11), static_cast<int>(names.size()),
                                       names.data(), a.I(14), a.I(15), a.v(16), a.v(17), a.v(18), a.v(19));
}

// Compared with the nodal form there is one more text, argument 7, one more integer output and one
// more variable, so the positions of the two forms must not be mixed up.
int resBltElemHistory(DbBltArgs& a) {
  const long n = resBltCount(a.i(0));
  return ResUtlExtractElemHist(a.i(0), a.ia(1, n), a.ia(2, n), a.ia(3, kResBltHistoryCommon), a.s(4), a.s(5), a.s(6),
                               a.s(7), "", "", "", "", 0.0f, a.I(8), a.I(9), a.I(10), a.v(11), a.v(12), a.v(13),
                               a.v(14), a.v(15));
}

// The element form with its options: texts 8 to 11 and the angle at 12 replace the fixed values of
// the first form, and the outputs start at 13 instead of 8.
int resBltElemHistory2(DbBltArgs& a) {
  const long n = resBltCount(a.i(0));
  return ResUtlExtractElemHist(a.i(0), a.ia(1, n), a.ia(2, n), a.ia(3, kResBltHistoryCommon), a.s(4), a.s(5), a.s(6),
                               a.s(7), a.s(8), a.s(9), a.s(10), a.s(11), a.r(12), a.I(13), a.I(14), a.I(15), a.v(16),
                               a.v(17), a.v(18), a.v(19), a.v(20));
}

// Path results: three coordinates per point; argument 6 is not written.
int resBltPathResults(DbBltArgs& a, bool elements) {
  // Two points need 6 coordinates. Numbers in messages and in the note above count from one, while
  // the indices here count from zero: argument 6 is index 5, which the call below leaves out, and
  // index 6 is the variable for the values.
  const long count = resBltCount(a.i(1));
  // The last argument is null in the nine-argument form, where index 9 does not exist; the flag
  // keeps it from being touched.
  return ResUtlExtractPathResults(a.ia(0, 5), a.i(1), a.ra(2, 3 * count), a.s(3), a.s(4), a.v(6),
                                  a.ia(7, kResBltNodalExtremes), a.ia(8, kResBltNodalExtremes),
                                  elements ? a.v(9) : nullptr);
}

}  // namespace

// The groups of the letter string stand for the arguments in order, and the indices used in the
// expression count them from zero: here "S[3]" is 1 and "L" is 6. Inserting or removing a group
// means shifting all later indices, in the expression or in the helper it calls, because the
// compiler cannot notice a mismatch.
DB_BLT_STATUS(SmBltResUtlGetResultInfo, "i[5] S[3] I I I I L I[] I[]", resBltResultInfo(a))
DB_BLT_STATUS(SmBltResUtlClearResult, "", ResUtlClearResult())
DB_BLT_STATUS(SmBltResUtlListIds, "s I v", ResUtlListIds(a.s(0), a.I(1), a.v(2)))
DB_BLT_STATUS(SmBltResUtlCidParser, "s I", ResUtlCidParser(a.s(0), a.I(1)))
DB_BLT_STATUS(SmBltResUtlResCidParser, "s I", ResUtlResCidParser(a.s(0), a.I(1)))
DB_BLT_STATUS(SmBltResUtlGetResultsCids, "i[5] i i i[] v", resBltResultsCids(a))
DB_BLT_STATUS(SmBltResUtlExtractNodalResults, "i[5] s s s I I v v I[] I[]",
              ResUtlExtractNodal(a.ia(0, 5), a.s(1), a.s(2), a.s(3), "", "", "", "", 0.0f, a.I(4), a.I(5), a.v(6),
                                 a.v(7), a.ia(8, kResBltNodalExtremes), a.ia(9, kResBltNodalExtremes)))
DB_BLT_STATUS(SmBltResUtlExtractNodalResults2, "i[5] s s s s s s s r I I v v I[] I[]",
              ResUtlExtractNodal(a.ia(0, 5), a.s(1), a.s(2), a.s(3), a.s(4), a.s(5), a.s(6), a.s(7), a.r(8), a.I(9),
                                 a.I(10), a.v(11), a.v(12), a.ia(13, kResBltNodalExtremes),
                                 a.ia(14, kResBltNodalExtremes)))
DB_BLT_STATUS(SmBltResUtlExtractNodalResults3, "i[5] s s s s s s s r i s[] I I v v I[] I[]", resBltExtractNodal3(a))
DB_BLT_STATUS(SmBltResUtlExtractNodalHistory, "i i[] i[] i[3] s s s I I v v v v", resBltNodalHistory(a))
DB_BLT_STATUS(SmBltResUtlExtractNodalHistory2, "i i[] i[] i[3] s s s s s s s r I I v v v v", resBltNodalHistory2(a))
DB_BLT_STATUS(SmBltResUtlExtractNodalHistory3, "i i[] i[] i[3] s s s s s s s r i s[] I I v v v v",
              resBltNodalHistory3(a))
DB_BLT_STATUS(SmBltResUtlExtractElemResults, "i[5] s s s s I I I v v v I[] I[]",
              ResUtlExtractElem(a.ia(0, 5), a.s(1), a.s(2), a.s(3), a.s(4), "", "", "", "", 0.0f, a.I(5), a.I(6),
                                a.I(7), a.v(8), a.v(9), a.v(10), a.ia(11, kResBltExtremes), a.ia(12, kResBltExtremes)))
DB_BLT_STATUS(SmBltResUtlExtractElemResults2, "i[5] s s s s s s s s r I I I v v v I[] I[]",
              ResUtlExtractElem(a.ia(0, 5), a.s(1), a.s(2), a.s(3), a.s(4), a.s(5), a.s(6), a.s(7), a.s(8), a.r(9),
                                a.I(10), a.I(11), a.I(12), a.v(13), a.v(14), a.v(15), a.ia(16, kResBltExtremes),
                                a.ia(17, kResBltExtremes)))
DB_BLT_STATUS(SmBltResUtlExtractElemPosIds, "i[5] s I v v v",
              ResUtlExtractElemPosIds(a.ia(0, 5), a.s(1), a.I(2), a.v(3), a.v(4), a.v(5)))
DB_BLT_STATUS(SmBltResUtlExtractElemHistory, "i i[] i[] i[3] s s s s I I I v v v v v", resBltElemHistory(a))
DB_BLT_STATUS(SmBltResUtlExtractElemHistory2, "i i[] i[] i[3] s s s s s s s s r I I I v v v v v", resBltElemHistory2(a))

namespace {

// The nine-argument form needs no check beyond its letters, so the common wrapper is enough; false
// keeps index 9 out of the call.
DB_BLT_STATUS(resBltPath9, "i[5] i r[] s s I v I[] I[]", resBltPathResults(a, false))

constexpr int kResBltError = 103;

// The tenth argument, checked after the others: an integer array variable,
// sized to the points, that receives the element of each.
void resBltPath10(int argc, SmValue* argv, SmValue* result) {
  // Written out by hand because the extra check of the tenth argument has to fall between reading
  // the arguments and running the routine.
  DbBltArgs a;
  // When the arguments do not match, the call ends here and no status is stored as its result.
  if (!a.fetch("i[5] i r[] s s I v I[] I[] v", argc, argv)) return;
  const SmValue* elements = a.v(9);
  // The letter v does not say which type a variable has, so the integer type is tested here,
  // before the routine could write element ids into it. The 10 in the message is the argument's
  // number counted from one.
  if (!elements || (elements->dataType & SM_TYPE_MASK) != SM_TYPE_INTEGER) {
    SmMsgCodeInt(kResBltError, DB_BLT_MSG_KIND, 10);
    return;
  }
  // A variable without bounds is a scalar and cannot take one element id per point. It gets a
  // message of its own, separate from that for a wrong type.
  if (elements->bounds == nullptr) {
    SmMsgCodeInt(kResBltError, DB_BLT_MSG_NOT_ARRAY, 10);
    return;
  }
  int status = 0;
  // Running out of memory ends in the interpreter's message instead of an exception travelling
  // through the interpreter that called this function. Other exceptions are not caught here.
  try {
    status = resBltPathResults(a, true);
  } catch (const std::bad_alloc&) {
    DbBltNoRoom();
    return;
  }
  // Runs for a failing status as well, after the routine has set its outputs and before the status
  // is stored. The early returns above leave without it.
  a.finish();
  DbBltStoreStatus(result, status);
}

}  // namespace

// Nine or ten arguments.
void SmBltResUtlExtractPathResults(int argc, SmValue* argv, SmValue* result) {
  // A letter string describes a fixed number of arguments, so each length has its own function and
  // the count decides between them. With 8 or 11 arguments neither runs, and the message names
  // both limits.
  constexpr int kFewest = 9, kMost = 10;
  if (argc < kFewest || argc > kMost) {
    SmMsgCodeInts(kResBltError, DB_BLT_MSG_COUNT, kFewest, kMost);
    return;
  }
  (argc == kFewest ? resBltPath9 : resBltPath10)(argc, argv, result);
}

DB_BLT_STATUS(SmBltResUtlCreateNodalResult, "I[5] s s i i[] s i r[]", resBltCreateNodal(a))
DB_BLT_STATUS(SmBltResUtlCreateElemResult, "I[5] s s i i[] s i s i[] r[]", resBltCreateElem(a))
DB_BLT_STATUS(SmBltResUtlGetLoadcases, "I v v", resBltLoadcases(a))
DB_BLT_STATUS(SmBltResUtlGetSubcases, "i I v", resBltSubcases(a))
DB_BLT_STATUS(SmBltResUtlGetResultIds, "i i[] i[] I v v", resBltResultIds(a))
DB_BLT_STATUS(SmBltResUtlGetResultLayers, "i[5] I v v", resBltResultLayers(a))
DB_BLT_STATUS(SmBltResUtlGetGlobalVars, "I v", resBltGlobalVars(a))
DB_BLT_STATUS(SmBltResUtlGetGVsForResCases, "i i[] I v", resBltGVsForResCases(a))
DB_BLT_STATUS(SmBltResUtlGetGVsForLoadCase, "i I v", resBltGVsForLoadCase(a))
DB_BLT_STATUS(SmBltResUtlGVMinMaxForResCases, "i i[] s I R[] R[]",
              DbGetGVMinMaxForResCases(a.i(0), a.ia(1, resBltCount(a.i(0))), resBltName(a.s(2)).c_str(), a.I(3),
                                       a.ra(4, kResBltMaxComponents), a.ra(5, kResBltMaxComponents)))
DB_BLT_STATUS(SmBltResUtlGVMinMaxForLoadCase, "i s I R[] R[]",
              DbGetGVMinMaxForLoadCase(a.i(0), resBltName(a.s(1)).c_str(), a.I(2), a.ra(3, kResBltMaxComponents),
                                       a.ra(4, kResBltMaxComponents)))
DB_BLT_STATUS(SmBltResUtlGetGlobalVarForLc, "i i s I R[]",
              ResGetGlobalVarByName(a.i(0), a.i(1), a.s(2), a.I(3), a.ra(4, kResBltMaxComponents)))
DB_BLT_STATUS(SmBltResUtlGetSubcasesByGV, "i s i r r s I v", resBltSubcasesByGV(a))
DB_BLT_STATUS(SmBltResUtlCalcResults, "r[] s r[] R[]", resBltCalc(a))
DB_BLT_STATUS(SmBltResUtlDotResults, "i r[] r[] R[]",
              ResUtlDotResults(a.i(0), a.ra(1, 3 * resBltCount(a.i(0))), a.ra(2, 3 * resBltCount(a.i(0))),
                               a.ra(3, resBltCount(a.i(0)))))
DB_BLT_STATUS(SmBltResUtlCrossResults, "i r[] r[] R[]",
              ResUtlCrossResults(a.i(0), a.ra(1, 3 * resBltCount(a.i(0))), a.ra(2, 3 * resBltCount(a.i(0))),
                                 a.ra(3, 3 * resBltCount(a.i(0)))))
DB_BLT_STATUS(SmBltResUtlTransformResults, "i i r[] i i R[]", resBltTransform(a))
DB_BLT_STATUS(SmBltResUtlGetResultType, "i[5] I", resBltResultType(a))
DB_BLT_STATUS(SmBltResUtlGetResultEntities, "i[5] v", resBltResultEntities(a))
DB_BLT_STATUS(SmBltResUtlGetElemPosLoc, "i i i R[]",
              ResUtlGetElemPosLoc(a.i(0), a.i(1), a.i(2), a.ra(3, kResBltLocationValues)))
DB_BLT_STATUS(SmBltResUtlTransformNodalResults, "i i[] i i R[]", resBltTransformNodal(a))
DB_BLT_STATUS(SmBltDbCountElemPos, "I", DbCountElemPos(a.I(0)))

void ResUtlBltRegister() {
  // The names are what scripts call, so renaming one breaks the scripts that use it. The rows are
  // static and stay valid after this function returns. Their number is computed from the array, so
  // a new built-in needs just its row.
  static const DbBltRow rows[] = {
      {"res_utl_get_result_info", SmBltResUtlGetResultInfo},
      {"res_utl_clear_result", SmBltResUtlClearResult},
      {"res_utl_list_ids", SmBltResUtlListIds},
      {"res_utl_cid_parser", SmBltResUtlCidParser},
      {"res_utl_rescid_parser", SmBltResUtlResCidParser},
      {"res_utl_get_results_cids", SmBltResUtlGetResultsCids},
      {"res_utl_extract_nodal_results", SmBltResUtlExtractNodalResults},
      {"res_utl_extract_nodal_results2", SmBltResUtlExtractNodalResults2},
      {"res_utl_extract_nodal_results3", SmBltResUtlExtractNodalResults3},
      {"res_utl_extract_nodal_history", SmBltResUtlExtractNodalHistory},
      {"res_utl_extract_nodal_history2", SmBltResUtlExtractNodalHistory2},
      {"res_utl_extract_nodal_history3", SmBltResUtlExtractNodalHistory3},
      {"res_utl_extract_elem_results", SmBltResUtlExtractElemResults},
      {"res_utl_extract_elem_results2", SmBltResUtlExtractElemResults2},
      {"res_utl_extract_elem_pos_ids", SmBltResUtlExtractElemPosIds},
      {"res_utl_extract_elem_history", SmBltResUtlExtractElemHistory},
      {"res_utl_extract_elem_history2", SmBltResUtlExtractElemHistory2},
      {"res_utl_extract_path_results", SmBltResUtlExtractPathResults},
      {"res_utl_create_nodal_result", SmBltResUtlCreateNodalResult},
      {"res_utl_create_elem_result", SmBltResUtlCreateElemResult},
      {"res_utl_get_loadcases", SmBltResUtlGetLoadcases},
      {"res_utl_get_subcases", SmBltResUtlGetSubcases},
      {"res_utl_get_result_ids", SmBltResUtlGetResultIds},
      {"res_utl_get_result_layers", SmBltResUtlGetResultLayers},
      {"res_utl_get_global_vars", SmBltResUtlGetGlobalVars},
      {"res_utl_get_gvs_for_rescases", SmBltResUtlGetGVsForResCases},
      {"res_utl_get_gvs_for_loadcase", SmBltResUtlGetGVsForLoadCase},
      {"res_utl_gv_minmax_for_rescases", SmBltResUtlGVMinMaxForResCases},
      {"res_utl_gv_minmax_for_loadcase", SmBltResUtlGVMinMaxForLoadCase},
      {"res_utl_get_global_var_for_lc", SmBltResUtlGetGlobalVarForLc},
      {"res_utl_get_subcases_by_gv", SmBltResUtlGetSubcasesByGV},
      {"res_utl_calc_results", SmBltResUtlCalcResults},
      {"res_utl_dot_results", SmBltResUtlDotResults},
      {"res_utl_cross_results", SmBltResUtlCrossResults},
      {"res_utl_transform_results", SmBltResUtlTransformResults},
      {"res_utl_get_result_type", SmBltResUtlGetResultType},
      {"res_utl_get_result_entities", SmBltResUtlGetResultEntities},
      {"res_utl_get_elem_pos_loc", SmBltResUtlGetElemPosLoc},
      {"res_utl_transform_nodal_results", SmBltResUtlTransformNodalResults},
      {"db_count_elem_pos", SmBltDbCountElemPos},
  };
  DbBltRegisterRows(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
}

// ---- by-reference entries ---------------------------------------------------------------------

int RES_UTL_EXTRACT_ELEM_POS_IDS(const int* ids, const int* count, const int* rowWidth, const int* elemIds,
                                 int* positionsPerElement, int* positionIds) {
  // Unlike the built-in, which has script variables sized to fit, this form writes into arrays
  // that the caller owns and has already made large enough. As in the entries below, the scalar
  // pointers are dereferenced without a test and must not be null.
  return ResUtlCExtractElemPosIds(ids, *count, *rowWidth, elemIds, positionsPerElement, positionIds);
}

int RES_UTL_GET_ELEM_POS_LOC(const int* elemId, const int* mode, const int* position, float* location) {
  return ResUtlCGetElemPosLoc(*elemId, *mode, *position, location);
}

// The length that follows the titles is not looked at. The buffer must have room for three fields
// of 80 characters, 240 in all, which is the block that resBltResultInfo gives the same routine.
int RES_UTL_GET_RESULT_INFO(const int* ids, char* titles, int /*titlesLength*/, int* valueSets, int* dataType,
                            int* entityKind, int* locationCode, int* localSystems, int* minPositions,
                            int* maxPositions) {
  return ResUtlCGetResultInfo(ids, titles, valueSets, dataType, entityKind, locationCode, localSystems, minPositions,
                              maxPositions);
}

int RES_UTL_CLEAR_RESULT() { return ResUtlClearResult(); }

// Reads the first four ids of the array; a caller may pass the same five-element array as
// elsewhere.
int RES_UTL_GET_RESULT_TYPE(const int* ids, int* dataType) {
  return ResUtlGetResultType(ids[0], ids[1], ids[2], ids[3], dataType);
}

int RES_UTL_GET_RESULTS_CIDS(const int* ids, const int* kind, const int* count, const int* entityIds, int* codes) {
  return ResUtlCGetResultsCids(ids, *kind, *count, entityIds, codes);
}

int RES_UTL_EXTRACT_NODAL_RESULTS(const int* ids, const int* count, const int* nodeIds, const char* derivation,
                                  int derivationLength, const int* frameId, const int* stride, int* dataType,
                                  int* hasData, float* values, int* minPositions, int* maxPositions) {
  // The caller's text comes with a length and need not end in a terminator, so it is wrapped to
  // give the routine a C string. The wrapper is a named local and thus lives until the call has
  // returned.
  DbRefText d(derivation, derivationLength);
  return ResUtlCExtractNodalResults(ids, *count, nodeIds, d.c_str(), *frameId, *stride, dataType, hasData, values,
                                    minPositions, maxPositions);
}

int RES_UTL_EXTRACT_NODAL_RESULTS2(const int* ids, const int* count, const int* nodeIds, const char* derivation,
                                   int derivationLength, const char* coordinate, int coordinateLength,
                                   const char* avgMethod, int avgMethodLength, const char* avgDomain,
                                   int avgDomainLength, const char* extrapolation, int extrapolationLength,
                                   const char* complexForm, int complexFormLength, const float* angle,
                                   const int* stride, int* dataType, int* hasData, float* values, int* minPositions,
                                   int* maxPositions) {
  // All six wrappers have the same type, so two of them swapped in the call would still compile;
  // keep them in the order of the parameters. The angle goes on as a pointer, so a null one
  // reaches the routine instead of being dereferenced here.
  DbRefText d(derivation, derivationLength), c(coordinate, coordinateLength), m(avgMethod, avgMethodLength),
      o(avgDomain, avgDomainLength), x(extrapolation, extrapolationLength), f(complexForm, complexFormLength);
  return ResUtlCExtractNodalResults2(ids, *count, nodeIds, d.c_str(), c.c_str(), m.c_str(), o.c_str(), x.c_str(),
                                     f.c_str(), angle, *stride, dataType, hasData, values, minPositions, maxPositions);
}

// The case arrays have one entry per step, while common holds the three ids shared by all steps,
// as in resBltNodalHistory. The step count and the node count are separate scalars and easy to
// confuse.
int RES_UTL_EXTRACT_NODAL_HISTORY(const int* steps, const int* loadCaseIds, const int* resultCaseIds, const int* common,
                                  const int* count, const int* nodeIds, const char* derivation, int derivationLength,
                                  const int* frameId, const int* stride, int* dataType, int* hasData, float* values,
                                  int* minimumSteps, int* maximumSteps) {
  DbRefText d(derivation, derivationLength);
  return ResUtlCExtractNodalHistory(*steps, loadCaseIds, resultCaseIds, common, *count, nodeIds, d.c_str(), *frameId,
                                    *stride, dataType, hasData, values, minimumSteps, maximumSteps);
}

// Combines the step arguments of the first history entry with the option texts of
// RES_UTL_EXTRACT_NODAL_RESULTS2; the angle is again passed as a pointer.
int RES_UTL_EXTRACT_NODAL_HISTORY2(const int* steps, const int* loadCaseIds, const int* resultCaseIds,
                                   const int* common, const int* count, const int* nodeIds, const char* derivation,
                                   int derivationLength, const char* coordinate, int coordinateLength,
                                   const char* avgMethod, int avgMethodLength, const char* avgDomain,
                                   int avgDomainLength, const char* extrapolation, int extrapolationLength,
                                   const char* complexForm, int complexFormLength, const float* angle,
                                   const int* stride, int* dataType, int* hasData, float* values, int* minimumSteps,
                                   int* maximumSteps) {
  DbRefText d(derivation, derivationLength), c(coordinate, coordinateLength), m(avgMethod, avgMethodLength),
      o(avgDomain, avgDomainLength), x(extrapolation, extrapolationLength), f(complexForm, complexFormLength);
  return ResUtlCExtractNodalHistory2(*steps, loadCaseIds, resultCaseIds, common, *count, nodeIds, d.c_str(), c.c_str(),
                                     m.c_str(), o.c_str(), x.c_str(), f.c_str(), angle, *stride, dataType, hasData,
                                     values, minimumSteps, maximumSteps);
}

// ids is not const, in contrast to the extraction entries: the routine can return the new result's
// ids in it, so the caller needs a writable array.
int RES_UTL_CREATE_NODAL_RESULT(int* ids, const char* primary, int primaryLength, const char* secondary,
                                int secondaryLength, const int* count, const int* nodeIds, const int* frameId,
                                const int* dataType, const float* values) {
  DbRefText p(primary, primaryLength), s(secondary, secondaryLength);
  return ResUtlCCreateNodalResult(ids, p.c_str(), s.c_str(), *count, nodeIds, *frameId, *dataType, values);
}

int RES_UTL_EXTRACT_ELEM_RESULTS(const int* ids, const int* count, const int* elemIds, const char* derivation,
                                 int derivationLength, const char* location, int locationLength, const int* frameId,
                                 const int* maxPoints, const int* stride, int* dataType, int* locationCode,
                                 int* pointsPerElement, float* values, int* minPositions, int* maxPositions) {
  // The location text has its own length argument directly behind it, as each text does here.
  // Leaving out a length on the caller's side shifts everything that follows.
  DbRefText d(derivation, derivationLength), l(location, locationLength);
  return ResUtlCExtractElemResults(ids, *count, elemIds, d.c_str(), l.c_str(), *frameId, *maxPoints, *stride, dataType,
                                   locationCode, pointsPerElement, values, minPositions, maxPositions);
}

int RES_UTL_EXTRACT_ELEM_RESULTS2(const int* ids, const int* count, const int* elemIds, const char* derivation,
                                  int derivationLength, const char* location, int locationLength,
                                  const char* coordinate, int coordinateLength, const char* avgMethod,
                                  int avgMethodLength, const char* avgDomain, int avgDomainLength,
                                  const char* extrapolation, int extrapolationLength, const char* complexForm,
                                  int complexFormLength, const float* angle, const int* maxPoints, const int* stride,
                                  int* dataType, int* locationCode, int* pointsPerElement, float* values,
                                  int* minPositions, int* maxPositions) {
  // Seven texts, with the location second and ahead of the options. The nodal entry has no
  // location, so its argument list cannot be reused here.
  DbRefText d(derivation, derivationLength), l(location, locationLength), c(coordinate, coordinateLength),
      m(avgMethod, avgMethodLength), o(avgDomain, avgDomainLength), x(extrapolation, extrapolationLength),
      f(complexForm, complexFormLength);
  return ResUtlCExtractElemResults2(ids, *count, elemIds, d.c_str(), l.c_str(), c.c_str(), m.c_str(), o.c_str(),
                                    x.c_str(), f.c_str(), angle, *maxPoints, *stride, dataType, locationCode,
                                    pointsPerElement, values, minPositions, maxPositions);
}

// minimum and maximum take the place of the step outputs of the nodal history; the other outputs
// gain the location code and the points per element.
int RES_UTL_EXTRACT_ELEM_HISTORY(const int* steps, const int* loadCaseIds, const int* resultCaseIds, const int* common,
                                 const int* count, const int* elemIds, const char* derivation, int derivationLength,
                                 const char* location, int locationLength, const int* frameId, const int* maxPoints,
                                 const int* stride, int* dataType, int* locationCode, int* pointsPerElement,
                                 float* values, int* minimum, int* maximum) {
  DbRefText d(derivation, derivationLength), l(location, locationLength);
  return ResUtlCExtractElemHistory(*steps, loadCaseIds, resultCaseIds, common, *count, elemIds, d.c_str(), l.c_str(),
                                   *frameId, *maxPoints, *stride, dataType, locationCode, pointsPerElement, values,
                                   minimum, maximum);
}

// The longest argument list of the group: steps and cases first, then elements, seven texts with
// their lengths, the angle as a pointer, the two sizes and the outputs. The call must keep this
// order, since many neighbours share a type.
int RES_UTL_EXTRACT_ELEM_HISTORY2(const int* steps, const int* loadCaseIds, const int* resultCaseIds, const int* common,
                                  const int* count, const int* elemIds, const char* derivation, int derivationLength,
                                  const char* location, int locationLength, const char* coordinate,
                                  int coordinateLength, const char* avgMethod, int avgMethodLength,
                                  const char* avgDomain, int avgDomainLength, const char* extrapolation,
                                  int extrapolationLength, const char* complexForm, int complexFormLength,
                                  const float* angle, const int* maxPoints, const int* stride, int* dataType,
                                  int* locationCode, int* pointsPerElement, float* values, int* minimum, int* maximum) {
  DbRefText d(derivation, derivationLength), l(location, locationLength), c(coordinate, coordinateLength),
      m(avgMethod, avgMethodLength), o(avgDomain, avgDomainLength), x(extrapolation, extrapolationLength),
      f(complexForm, complexFormLength);
  return ResUtlCExtractElemHistory2(*steps, loadCaseIds, resultCaseIds, common, *count, elemIds, d.c_str(), l.c_str(),
                                    c.c_str(), m.c_str(), o.c_str(), x.c_str(), f.c_str(), angle, *maxPoints, *stride,
                                    dataType, locationCode, pointsPerElement, values, minimum, maximum);
}

// Differs from the built-in in order and content: the caller states the values per set itself,
// where the built-in derives its requirement from the data type, and the data type comes before
// the location text.
int RES_UTL_CREATE_ELEM_RESULT(int* ids, const char* primary, int primaryLength, const char* secondary,
                               int secondaryLength, const int* count, const int* elemIds, const int* frameId,
                               const int* valuesPerSet, const int* dataType, const char* location, int locationLength,
                               const int* setsPerElement, const float* values) {
  DbRefText p(primary, primaryLength), s(secondary, secondaryLength), l(location, locationLength);
  return ResUtlCCreateElemResult(ids, p.c_str(), s.c_str(), *count, elemIds, *frameId, *valuesPerSet, *dataType,
                                 l.c_str(), setsPerElement, values);
}

int RES_UTL_EXTRACT_PATH_RESULTS(const int* ids, const int* count, const float* points, const char* derivation,
                                 int derivationLength, const int* frameId, const int* stride, const int* unused,
                                 float* values, int* minimum, int* maximum, int* elemPerPoint) {
  DbRefText d(derivation, derivationLength);
  // The argument named unused may be null and then counts as 0; it is the one pointer among these
  // entries that is tested before it is dereferenced. elemPerPoint is passed on as it is.
  return ResUtlCExtractPathResults(ids, *count, points, d.c_str(), *frameId, *stride, unused ? *unused : 0, values,
                                   minimum, maximum, elemPerPoint);
}

// count is an output here, not the size of the arrays. No capacity is passed in, so the caller
// must provide arrays that are large enough for all load cases.
int RES_UTL_GET_LOADCASES(int* count, int* loadCaseIds, int* resultCaseCounts) {
  return ResUtlCGetLoadcases(count, loadCaseIds, resultCaseCounts);
}

int RES_UTL_GET_SUBCASES(const int* loadCaseId, int* count, int* resultCaseIds) {
  return ResUtlCGetSubcases(*loadCaseId, count, resultCaseIds);
}

int RES_UTL_GET_RESULT_IDS(const int* count, const int* loadCaseIds, const int* resultCaseIds, int* number,
                           int* primaryIds, int* secondaryIds) {
  return ResUtlCGetResultIds(*count, loadCaseIds, resultCaseIds, number, primaryIds, secondaryIds);
}

int RES_UTL_GET_RESULT_LAYERS(const int* ids, int* count, int* layerIds, char* labels, int /*labelsLength*/) {
  // The flat buffer is viewed as rows of 80 characters, so the third label starts at character
  // 160. The length argument is not used, so the caller must supply 80 characters for each layer.
  return ResUtlCGetResultLayers(ids[0], ids[1], ids[2], ids[3], count, layerIds,
                                reinterpret_cast<char(*)[kResBltNameLength]>(labels));
}

int RES_UTL_GET_GLOBAL_VARS(int* count, char* names, int /*namesLength*/) {
  // Uses the same rows of 80 characters as the layer labels, one for each name.
  return ResUtlCGetGlobalVars(count, reinterpret_cast<char(*)[kResBltNameLength]>(names));
}

// The values array should have room for six numbers, the length that the built-in requests for the
// same purpose.
int RES_UTL_GET_GLOBAL_VAR_FOR_LC(const int* loadCaseId, const int* resultCaseId, const char* name, int nameLength,
                                  int* count, float* values) {
  DbRefText n(name, nameLength);
  return ResUtlCGetGlobalVarForLc(*loadCaseId, *resultCaseId, n.c_str(), count, values);
}

// letter is a single character passed by address, with no length behind it, whereas the built-in
// takes a whole text in that place.
int RES_UTL_GET_SUBCASES_BY_GV(const int* loadCaseId, const char* name, int nameLength, const int* component,
                               const float* first, const float* second, const char* letter, int* count,
                               int* resultCaseIds) {
  DbRefText n(name, nameLength);
  return ResUtlCGetSubcasesByGV(*loadCaseId, n.c_str(), *component, *first, *second, *letter, count, resultCaseIds);
}

// Calls the very routine that the built-in uses, with the lengths given by the caller instead of
// taken from script arrays. capacity has to be the true length of result.
int RES_UTL_CALC_RESULTS(const int* countA, const float* a, const char* op, int opLength, const int* countB,
                         const float* b, const int* capacity, float* result) {
  DbRefText o(op, opLength);
  return ResUtlCalcResults(*countA, a, o.c_str(), *countB, b, *capacity, result);
}

// By the sizes of the built-in, two vector pairs mean 6 numbers in each input and 2 in the result.
int RES_UTL_DOT_RESULTS(const int* count, const float* a, const float* b, float* result) {
  return ResUtlCDotResults(*count, a, b, result);
}

// The result is as long as each input, three numbers per vector, where the dot product gives one.
int RES_UTL_CROSS_RESULTS(const int* count, const float* a, const float* b, float* result) {
  return ResUtlCCrossResults(*count, a, b, result);
}

// No length of the input is passed, unlike in the built-in, so values and result must both hold
// count times components numbers.
int RES_UTL_TRANSFORM_RESULTS(const int* count, const int* components, const float* values, const int* from,
                              const int* to, float* result) {
  return ResUtlCTransformResults(*count, *components, values, *from, *to, result);
}

// Has no row in the table of built-ins above. Like the type query it reads the first four ids.
int RES_UTL_GET_NUM_LAYERS(const int* ids, int* count) {
  return ResUtlCGetNumLayers(ids[0], ids[1], ids[2], ids[3], count);
}

// ---- plain-function shim and script functions called by name ----------------------------------

int app_count_list(int kind, const char* list, int show, int* status) {
  // A null or empty list still gets a length of 1, so that the allocation below is never for zero
  // bytes.
  const int length = std::max(list ? static_cast<int>(std::strlen(list)) : 0, 1);
  char* text = static_cast<char*>(MemAlloc(MEM_APPL_BLT, static_cast<unsigned>(length), __FILE__, __LINE__));
  if (!text) {
    *status = kResBltNoMemory;
    // -1 sets this failure apart from a count of 0; the reason is in status.
    return -1;
  }
  // The buffer has exactly the length passed on and no place for a terminator, so the text must be
  // handed over together with its length. The conversion works on a copy and leaves the caller's
  // list alone.
  DbRefTextToFort(length, list ? list : "", text);
  // The entry takes its arguments by address, so the addresses of this function's own parameters
  // are passed. The count is kept in a variable because the buffer has to be released before
  // returning.
  const int count = APP_COUNT_LIST(&kind, text, length, &show, status);
  MemFree(MEM_APPL_BLT, text, __FILE__, __LINE__);
  return count;
}

namespace {

// A string argument descriptor: the text in the caller's storage.
SmCallArg resBltTextArg(const char* text) {
  // A null text becomes an empty one. The descriptor only borrows the pointer, so the text must
  // stay in place until the script function has returned; the const_cast is there because the
  // descriptor's field is not const.
  const char* t = text ? text : "";
  return SmCallArg{const_cast<char*>(t), SM_TYPE_STRING, 0, 0, static_cast<int>(std::strlen(t))};
}

}  // namespace

// The function's result cell is read only when it is an integer scalar, so
// that a result of another kind is never copied into the integer.
int CallJobfileOpen(const char* first, const char* second) {
  // Comes first so that the interpreter is set up before symbols are initialised and a script
  // function is called.
  SmInit();
  // Replacing null by an empty text here lets the loop take lengths and addresses without further
  // tests.
  const char* texts[2] = {first ? first : "", second ? second : ""};
  SmValue cells[2];
  for (int k = 0; k < 2; ++k) {
    // Initialises the cell before its fields are set, so the fields not named below have defined
    // contents. Moving it down would undo the settings.
    SmSymbInit(&cells[k]);
    cells[k].dataType = SM_TYPE_STRING;
    cells[k].storageClass = SM_CLASS_EMPTY;
    // The length is that of the text itself: a script sees a string that is exactly full, for
    // example length 7 for seven characters.
    cells[k].maxLen = static_cast<std::int32_t>(std::strlen(texts[k]));
    // The cell points at the caller's characters instead of holding a copy. Texts and cells must
    // therefore last until the call below returns, which they do as locals and arguments.
    cells[k].value.p = const_cast<char*>(texts[k]);
  }
  return SmCallScriptFunctionInt("jobfile.open", 2, cells);
}

void CallJobfileClose() {
  // The argument list ends with a descriptor whose fields are all zero; a function without
  // arguments gets that end mark alone.
  const SmCallArg end{nullptr, 0, 0, 0, 0};
  SmCallScript("jobfile.close", &end, nullptr);
}

void CallJobfileWriteC(const char* first, const char* second) {
  // SmCallScript is given no count, so the null descriptor has to stay last and a new argument
  // must go in front of it. The null at the end of the call means that no result is wanted.
  const SmCallArg args[3] = {resBltTextArg(first), resBltTextArg(second), SmCallArg{nullptr, 0, 0, 0, 0}};
  SmCallScript("jobfile.writeC", args, nullptr);
}

void CallAnalysisImport(const char* first, const char* second, const char* third, const char* fourth, int flag) {
  // Any non-zero flag becomes 1, so a flag of 5 arrives as 1. The value needs a variable of its
  // own because the descriptor holds an address, and that variable has to exist until the call
  // returns.
  int logical = flag ? 1 : 0;
  // Five arguments and the end mark make six entries; the order is the order of the script
  // function's parameters.
  const SmCallArg args[6] = {resBltTextArg(first),
                             resBltTextArg(second),
                             resBltTextArg(third),
                             resBltTextArg(fourth),
                             SmCallArg{&logical, SM_TYPE_LOGICAL, 0, 0, 0},
                             SmCallArg{nullptr, 0, 0, 0, 0}};
  SmCallScript("analysis_import", args, nullptr);
}
