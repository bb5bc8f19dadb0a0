// Pick-list text utilities.
#include "lp/util/lptextutil.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "lp/decoder/lpkeywords.h"
#include "lp/eval/lpstore.h"
#include "lp/main/lppick.h"
#include "lp/main/lpshape.h"
#include "utilities/memory/mem.h"
#include "utilities/message/message.h"
#include "utilities/strings/str.h"
#include "utilities/strings/strutil.h"

namespace {

// Statuses of the decoder that LpSubStrByEntShape passes on without adding a message of its own.
constexpr int lpTextDecoderNoMemory = 14000299;
constexpr int lpTextDecoderRefused = 14000281;

void lpTextFailed(int status, const char* callee, const char* origin) {
  const std::string text = std::string("status!=0 for ") + callee;
  WarnUser(status, text.c_str(), origin);
}

// A text of application id 25 holding the bytes; null when out of memory.
char* lpTextCopy(const char* bytes, size_t length) {
  auto* text = static_cast<char*>(MEM_ALLOC(MEM_APPL_APP, static_cast<unsigned>(length + 1)));
  if (!text) return nullptr;
  if (length) std::memcpy(text, bytes, length);
  text[length] = '\0';
  return text;
}

// Frees the previous result and sets it to none.
void lpTextReset(char** out) {
  MEM_FREE(MEM_APPL_APP, *out);
  *out = nullptr;
}

// On success without a text, the empty text.
int lpTextFinish(int status, char** out, const char* origin) {
  // A failing status also frees what *out holds, so no partial text leaves together with an error.
  if (status != 0) {
    lpTextReset(out);
    return status;
  }
  if (!*out) {
    *out = lpTextCopy("", 0);
    if (!*out) {
      WarnUser(LP_TEXTUTIL_NO_MEMORY, "Unable to allocate 1 char of memory for pc_out_str", origin);
      return LP_TEXTUTIL_NO_MEMORY;
    }
  }
  return 0;
}

// Records of a text (none for an empty text); the caller frees them (id 11).
int lpTextDecode(const char* text, LpPickRecord** records, int* count) {
  *records = nullptr;
  *count = 0;
  if (!text || !*text) return 0;
  return LpStringToPicklist(text, records, count);
}

// Duplicates removed, then sorted compressed text into *out (id 25).
int lpTextFromRecords(LpPickRecord* records, int count, char** out, const char* origin) {
  // With nothing to write, *out is left as it is and 0 is returned; the callers pass through
  // lpTextFinish, which then supplies the empty text.
  if (count <= 0) return 0;
  // Compacts the array in place and lowers the local count, so the caller's records are changed
  // but its count is not.
  if (const int st = LpArrRemDupl(&count, records)) {
    lpTextFailed(st, "LpArrRemDupl()", origin);
    return st;
  }
  if (count <= 0) return 0;
  char* text = nullptr;
  int length = 0;
  if (const int st = LpPicklistToString(records, count, 1, &text, &length)) {
    lpTextFailed(st, "LpPicklistToString()", origin);
    return st;
  }
  *out = lpTextCopy(text, static_cast<size_t>(length));
  // LpPicklistToString allocates under the list processor's id, while results must be freeable
  // under MEM_APPL_APP; hence the copy and this separate free.
  MEM_FREE(MEM_APPL_LP, text);
  if (!*out) {
    WarnUser(LP_TEXTUTIL_NO_MEMORY, "Unable to allocate memory for pc_out_str", origin);
    return LP_TEXTUTIL_NO_MEMORY;
  }
  return 0;
}

// Reads parseClass and the five ints after it as one array, so LpPickRecord must keep these six
// words adjacent. Sorting, prefix search and the selection widths depend on it.
const int* lpTextWords(const LpPickRecord& r) { return &r.parseClass; }

// Lexicographic order of the six words.
bool lpTextLess(const LpPickRecord& x, const LpPickRecord& y) {
  const int* a = lpTextWords(x);
  const int* b = lpTextWords(y);
  return std::lexicographical_compare(a, a + 6, b, b + 6);
}

// Whether some record of the sorted array starts with the first n words of r.
bool lpTextHasPrefix(const std::vector<LpPickRecord>& sorted, const LpPickRecord& r, int n) {
  LpPickRecord low = r;
  int* w = &low.parseClass;
  // INT_MIN in the remaining words makes low the smallest record with this prefix. lower_bound
  // therefore lands on the first record sharing the prefix if there is one, and comparing that
  // single record is enough. With n = 3, words 3 2 5 find a record 3 2 5 1 0 0.
  for (int k = n; k < 6; ++k) w[k] = INT_MIN;
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), low, lpTextLess);
  return it != sorted.end() && std::equal(w, w + n, lpTextWords(*it));
}

// Record arrays of two texts, freed on destruction.
struct LpTextPair {
  LpPickRecord* a = nullptr;
  LpPickRecord* b = nullptr;
  int na = 0, nb = 0;
  // Frees both arrays on each return path, including the one where the first text decoded and the
  // second failed.
  ~LpTextPair() {
    MEM_FREE(MEM_APPL_LP, a);
    MEM_FREE(MEM_APPL_LP, b);
  }
  // To be called once per object: lpTextDecode overwrites the pointers without freeing what they
  // held.
  int decode(const char* textA, const char* textB, const char* origin) {
    if (const int st = lpTextDecode(textA, &a, &na)) {
      lpTextFailed(st, "LpStringToPicklist(1)", origin);
      return st;
    }
    if (const int st = lpTextDecode(textB, &b, &nb)) {
      lpTextFailed(st, "LpStringToPicklist(2)", origin);
      return st;
    }
    return 0;
  }
};

// Keeps the records of a whose first words (as many as width(a) tells) start
// some record of b; kept(a) gives the record written.
template <class Width, class Kept>
int lpTextSelect(const LpTextPair& p, Width width, Kept kept, const char* bufferName, char** out, const char* origin) {
  if (p.na == 0 || p.nb == 0) return 0;
  std::vector<LpPickRecord> found, sorted;
  try {
    // Room for at least p.na records is reserved inside the try block, so the push_back calls
    // after it do not allocate.
    found.reserve(static_cast<size_t>(std::max(p.na, p.nb)));
    sorted.assign(p.b, p.b + p.nb);
  } catch (const std::bad_alloc&) {
    const std::string text = std::string("Unable to allocate memory for ") + bufferName;
    WarnUser(LP_TEXTUTIL_NO_MEMORY, text.c_str(), origin);
    return LP_TEXTUTIL_NO_MEMORY;
  }
  // Only the copy of b is sorted, with the same order the prefix search uses; the records of a are
  // visited as they come.
  std::sort(sorted.begin(), sorted.end(), lpTextLess);
  for (int i = 0; i < p.na; ++i) {
    const int n = width(p.a[i]);
    // A width of 0 would match whatever b holds, so a record that starts with a zero word is
    // dropped.
    if (n > 0 && lpTextHasPrefix(sorted, p.a[i], n)) found.push_back(kept(p.a[i]));
  }
  return lpTextFromRecords(found.data(), static_cast<int>(found.size()), out, origin);
}

int lpTextIntersect(const char* a, const char* b, char** out, const char* origin) {
  LpTextPair p;
  if (const int st = p.decode(a, b, origin)) return st;
  // Width 6 compares the whole record, so a surface in a does not match one of its edges in b.
  return lpTextSelect(
      p, [](const LpPickRecord&) { return 6; }, [](const LpPickRecord& r) { return r; }, "a_out", out, origin);
}

bool lpTextFlag(int flag) { return flag != 0; }

}  // namespace

int LpSubStrByKeyword(const char* text, const char* keyword, int caseFlag, char** out) {
  static const char* const origin = "LpSubStrByKeyword";
  // The old result is freed before the input is read, so text must not be the buffer *out points
  // to. The same holds for the inputs of LpStrIntersect, LpSubStrByEntShape and LpStrSelIfExist.
  lpTextReset(out);
  if (!text || !*text || !keyword || !*keyword) return lpTextFinish(0, out, origin);
  std::string kw = keyword;
  // The closing blank keeps "Curve" from matching "Curves 3", and it separates the keyword from
  // the ids in the result.
  if (kw.back() != ' ') kw += ' ';
  std::string ids;
  const char* rest = text;
  for (;;) {
    int index = -1;
    if (const int st = StrSubStrIndex(rest, kw.c_str(), caseFlag, &index)) {
      lpTextFailed(st, "StrSubStrIndex()", origin);
      return lpTextFinish(st, out, origin);
    }
    if (index < 0) break;
    // The run takes characters up to '9' in code order plus ':', so digits, blanks and signs
    // belong to it and a letter ends it. For keyword "Node", the text "Node 1:5 Element 7" yields
    // "1:5 ". The unsigned cast makes bytes above 127 end the run too.
    const char* p = rest + index + kw.size();
    while (*p && (*p == ' ' || *p == ':' || static_cast<unsigned char>(*p) <= '9')) ids += *p++;
    // Keeps the last id of one occurrence apart from the first id of the next; surplus blanks are
    // removed afterwards.
    ids += ' ';
    rest = p;
  }
  // StrRemExtraBlank edits a C string in place, so it gets a writable copy with its own NUL.
  std::vector<char> collected(ids.begin(), ids.end());
  collected.push_back('\0');
  if (const int st = StrRemExtraBlank(collected.data())) {
    lpTextFailed(st, "StrRemLeadChar()", origin);
    return lpTextFinish(st, out, origin);
  }
  // When no ids remain, the keyword is not returned alone; the result is the empty text.
  if (collected[0] != '\0') {
    const std::string result = kw + collected.data();
    *out = lpTextCopy(result.data(), result.size());
    if (!*out) {
      WarnUser(LP_TEXTUTIL_NO_MEMORY, "Unable to allocate memory for pc_out_str", origin);
      return lpTextFinish(LP_TEXTUTIL_NO_MEMORY, out, origin);
    }
  }
  return lpTextFinish(0, out, origin);
}

// *text is both input and result. It is freed once decoded, and also when decoding fails, so after
// an error the caller's pointer is null and the input is gone.
int LpStrRemDupl(char** text) {
  static const char* const origin = "LpStrRemDupl";
  if (*text) StrRemLeadChar(*text, ' ');
  if (!*text || !**text) return lpTextFinish(0, text, origin);
  LpPickRecord* records = nullptr;
  int count = 0;
  if (const int st = LpStringToPicklist(*text, &records, &count)) {
    lpTextFailed(st, "LpStringToPicklist(1)", origin);
    return lpTextFinish(st, text, origin);
  }
  // Comes after decoding, since the records are made from this text, and before the new text is
  // stored in the same pointer.
  lpTextReset(text);
  const int st = lpTextFromRecords(records, count, text, origin);
  MEM_FREE(MEM_APPL_LP, records);
  return lpTextFinish(st, text, origin);
}

int LpStrIntersect(const char* a, const char* b, char** out) {
  static const char* const origin = "LpStrIntersect";
  lpTextReset(out);
  return lpTextFinish(lpTextIntersect(a, b, out, origin), out, origin);
}

// Decodes the text, filters the records in place and turns the kept ones into sorted text.
// Geometry is judged by its kind, elements by their shape and nodes and MPCs by their own flags;
// what fits none of these follows other.
int LpSubStrByEntShape(const char* text, int vertex, int edge, int face, int body, int shape1, int shape2, int shape3,
                       int shape4, int shape5, int shape7, int shape8, int node, int mpc, int other, char** out) {
  static const char* const origin = "LpSubStrByEntShape";
  lpTextReset(out);
  LpPickRecord* records = nullptr;
  int count = 0;
  if (const int st = lpTextDecode(text, &records, &count)) {
    if (st != lpTextDecoderNoMemory && st != lpTextDecoderRefused) lpTextFailed(st, "LpStringToPicklist(1)", origin);
    return lpTextFinish(st, out, origin);
  }
  const int geoFlags[4] = {vertex, edge, face, body};  // kinds 0..3
  const int geoSet = lpTextFlag(vertex) + lpTextFlag(edge) + lpTextFlag(face) + lpTextFlag(body);
  // Indexed by shape code; 0 and 6 have no flag and are never looked up here.
  const int shapeFlags[9] = {0, shape1, shape2, shape3, shape4, shape5, 0, shape7, shape8};
  const int shapeSet = lpTextFlag(shape1) + lpTextFlag(shape2) + lpTextFlag(shape3) + lpTextFlag(shape4) +
                       lpTextFlag(shape5) + lpTextFlag(shape7) + lpTextFlag(shape8);
  int kept = 0, status = 0;
  for (int i = 0; i < count && status == 0; ++i) {
    // Works on a copy whose subclass is brought to one name per kind. The changed copy is what
    // gets kept, so a grid and a point of the same id become equal records and merge when
    // duplicates are removed.
    LpPickRecord r = records[i];
    bool keep = false;
    if (r.parseClass == LP_ROW_GEOMETRY) {
      switch (r.parseSubclass) {
        case LP_GEO_GRID:
          r.parseSubclass = LP_GEO_POINT;
          break;
        case LP_GEO_LINE:
          r.parseSubclass = LP_GEO_CURVE;
          break;
        case LP_GEO_PATCH:
          r.parseSubclass = LP_GEO_SURFACE;
          break;
        case LP_GEO_HYPERPATCH:
          r.parseSubclass = LP_GEO_SOLID;
          break;
        default:
          break;
      }
      // With all four flags set geometry is kept whole, and with none set it is dropped whole,
      // without looking at the kind or at other.
      if (geoSet == 4 || geoSet == 0) {
        keep = geoSet == 4;
      } else {
        const bool t1 = r.context[0] != 0, t2 = r.context[1] != 0, t3 = r.context[2] != 0;
        int kind = -1;  // 0 vertex, 1 edge, 2 face, 3 body
        // Each further context word in use lowers the dimension by one. A solid with context 2 0 0
        // is a face, with 2 3 0 an edge and with 2 3 1 a vertex; a curve with a non-zero first
        // word is a vertex.
        switch (r.parseSubclass) {
          case LP_GEO_POINT:
            kind = 0;
            break;
          case LP_GEO_CURVE:
            kind = t1 ? 0 : 1;
            break;
          case LP_GEO_SURFACE:
            kind = t2 ? 0 : t1 ? 1 : 2;
            break;
          case LP_GEO_SOLID:
            kind = t3 ? 0 : t2 ? 1 : t1 ? 2 : 3;
            break;
          default:
            break;
        }
        // Geometry outside the four kinds, such as a coordinate frame, has kind -1 and follows
        // other.
        keep = kind >= 0 ? geoFlags[kind] != 0 : other != 0;
      }
    } else if (r.parseClass == LP_ROW_FEM && r.parseSubclass == LP_FEM_ELEMENT) {
      // As for geometry, all seven flags or none decide for elements at once, and the shape lookup
      // is skipped.
      if (shapeSet == 7 || shapeSet == 0) {
        keep = shapeSet == 7;
      } else {
        int shape = 0;
        status = GetSubElShapeCode(r.parseSubclassId, r.context[0], r.context[1], r.context[2], &shape);
        // The break leaves the record loop, and the non-zero status then prevents a text from
        // being made of the records kept so far.
        if (status != 0) {
          lpTextFailed(status, "GetSubElShapeCode(1)", origin);
          break;
        }
        keep = shape >= 1 && shape <= 8 && shape != 6 ? shapeFlags[shape] != 0 : other != 0;
      }
    } else if (r.parseClass == LP_ROW_FEM && r.parseSubclass == LP_FEM_NODE) {
      keep = node != 0;
    } else if (r.parseClass == LP_ROW_FEM && r.parseSubclass == LP_FEM_MPC) {
      keep = mpc != 0;
    } else {
      keep = other != 0;
    }
    // kept never exceeds i, so writing here cannot overwrite a record that is still to be read.
    if (keep) records[kept++] = r;
  }
  if (status == 0) status = lpTextFromRecords(records, kept, out, origin);
  MEM_FREE(MEM_APPL_LP, records);
  return lpTextFinish(status, out, origin);
}

int LpStrSelIfExist(const char* a, const char* type, const char* b, char** out) {
  static const char* const origin = "LpStrSelIfExist";
  lpTextReset(out);
  // The position in this table sets how many words are compared: "id" at 0 means three and
  // "sss_id" at 3 means all six.
  static const char* const levels[] = {"id", "s_id", "ss_id", "sss_id"};
  std::string lower = type ? type : "";
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower == "exact") return lpTextFinish(lpTextIntersect(a, b, out, origin), out, origin);
  int level = -1;
  for (int k = 0; k < 4; ++k)
    if (lower == levels[k]) level = k;
  if (lower != "parent" && level < 0) {
    const std::string text = "An invalid acceptance type (" + lower + ") was supplied";
    WarnUser(0, text.c_str(), origin);
    // Returns without lpTextFinish, so *out stays null here instead of becoming an empty text.
    return -1;
  }
  LpTextPair p;
  int st = p.decode(a, b, origin);
  // In parent mode an entity of a is kept when b holds it or something below it. A whole surface 5
  // has zero context words, so its width is 3 and an edge of surface 5 in b is enough. An edge in
  // a has a longer prefix and needs that same edge, or a vertex on it, in b.
  if (st == 0 && level < 0) {
    // Words of a up to its first zero word.
    st = lpTextSelect(
        p,
        [](const LpPickRecord& r) {
          const int* w = lpTextWords(r);
          int n = 0;
          while (n < 6 && w[n] != 0) ++n;
          return n;
        },
        [](const LpPickRecord& r) { return r; }, "a_found_ent", out, origin);
  } else if (st == 0) {
    const int width = level + 3;
    st = lpTextSelect(
        p, [width](const LpPickRecord&) { return width; },
        [width](const LpPickRecord& r) {
          // The kept record is cut to the compared words and the rest is zero. With "id", two
          // edges of surface 5 in a both become surface 5, which duplicate removal folds into one.
          // The copy begins at the start of the record, so parseClass must stay its first member.
          LpPickRecord k{};
          std::memcpy(&k, &r, static_cast<size_t>(width) * sizeof(int));
          return k;
        },
        "a_found_ent", out, origin);
  }
  return lpTextFinish(st, out, origin);
}

int LpStrSelIfExistSubEnt(const char* a, const char* b, char** out) { return LpStrSelIfExist(a, "parent", b, out); }

int ArrInt1dToLpStr_AsIs(int entityClass, int subclass, int count, const int* ids, char** out) {
  static const char* const origin = "ArrInt1dToLpStr_AsIs";
  lpTextReset(out);
  if (count <= 0) return lpTextFinish(0, out, origin);
  const char* prefix = nullptr;
  // Class 0 writes the ids without a leading keyword.
  if (entityClass == 0) {
    prefix = "";
  } else if (entityClass == LP_ROW_FEM) {
    static const char* const fem[] = {"Node ", "Element ", "Mpc ", "Connector "};
    if (subclass >= 1 && subclass <= 4) prefix = fem[subclass - 1];
  } else if (entityClass == LP_ROW_GEOMETRY) {
    switch (subclass) {
      case LP_GEO_POINT:
        prefix = "Point ";
        break;
      case LP_GEO_CURVE:
        prefix = "Curve ";
        break;
      case LP_GEO_SURFACE:
        prefix = "Surface ";
        break;
      case LP_GEO_SOLID:
        prefix = "Solid ";
        break;
      case LP_GEO_COORD:
        prefix = "Coord ";
        break;
      default:
        break;
    }
  } else {
    char text[48];
    std::snprintf(text, sizeof text, "entity_class = %d", entityClass);
    WarnUser(0, text, origin);
    return -1;
  }
  // An unknown subclass ends here with -1 and no message, while an unknown class was reported
  // above.
  if (!prefix) return -1;
  std::string text;
  try {
    text = prefix;
    char item[48];
    // Takes the longest run of equal steps from i and shortens it only when it has three or more
    // ids. The ids 1 2 3 7 9 give "1:3 7 9 ", and 10 8 6 give "10:6:-2 ". Each item ends in a
    // blank, and the last one stays in the result.
    for (int i = 0; i < count;) {
      int j = i;
      long long step = 0;
      if (count - i >= 2) {
        // The difference of two ints can exceed an int, so it is taken in 64 bits. The longest
        // item is then 36 characters and fits into item.
        step = static_cast<long long>(ids[i + 1]) - ids[i];
        j = i + 1;
        while (j + 1 < count && static_cast<long long>(ids[j + 1]) - ids[j] == step) ++j;
      }
      if (j - i + 1 >= 3) {
        if (step == 1)
          std::snprintf(item, sizeof item, "%d:%d ", ids[i], ids[j]);
        else
          std::snprintf(item, sizeof item, "%d:%d:%lld ", ids[i], ids[j], step);
        i = j + 1;
      } else {
        // Only the first id of a short run is written, because the second may open a longer one: 1
        // 5 6 7 becomes "1 5:7 ".
        std::snprintf(item, sizeof item, "%d ", ids[i]);
        ++i;
      }
      text += item;
    }
  } catch (const std::bad_alloc&) {
    WarnUser(LP_TEXTUTIL_NO_MEMORY, "Couldn't allocate memory + pass prefix for c_sum_str", origin);
    return LP_TEXTUTIL_NO_MEMORY;
  }
  *out = lpTextCopy(text.data(), text.size());
  if (!*out) {
    WarnUser(LP_TEXTUTIL_NO_MEMORY, "Unable to allocate memory for *pc_out_str", origin);
    return LP_TEXTUTIL_NO_MEMORY;
  }
  return 0;
}

int ArrInt1dToLpStr(int entityClass, int subclass, int count, int* ids, char** out) {
  // Sorting first lets scattered ids join into runs: 5 3 4 becomes "3:5 ". The caller's array is
  // rearranged, but its count is not updated.
  if (count > 0) LpSortUniqueIds(&count, ids);
  const int st = ArrInt1dToLpStr_AsIs(entityClass, subclass, count, ids, out);
  if (st != 0) lpTextFailed(st, "ArrInt1dToLpStr_AsIs()", "ArrInt1dToLpStr");
  return st;
}

int LpCountSubstring(const char* text, const char* pattern, int wanted, int* count) {
  // Returns before touching *count, as no occurrence can be found.
  if (!text || !*text || !pattern || !*pattern) return 0;
  const size_t step = std::strlen(pattern);
  int position = 0;
  // The search resumes behind each match, so overlapping ones are not counted: "aa" in "aaaa" is
  // found twice, last at position 3.
  for (const char* p = std::strstr(text, pattern); p; p = std::strstr(p + step, pattern)) {
    ++*count;
    position = static_cast<int>(p - text) + 1;
    // *count is compared as a running total and is not reset here, so it must start at 0 for
    // wanted to mean the occurrence within this text. If wanted is not reached, the position of
    // the last match is returned, and *count shows the shortfall.
    if (wanted != 0 && *count == wanted) break;
  }
  return position;
}
