/*
 * Reads and writes the attributes that tie solid-kernel entities to their parts, such as names,
 * history, length factor, tags, links and layers, and builds text handles and links from them. A
 * lookup usually asks the entity's class, goes up to its body or part through SgmPsEntityOwner and
 * searches there for an attribute by its definition name. Part names and conversion factors pass
 * through the caches of sgmCadLinkCaches, which remember the last owner, so an answer can come
 * from an earlier call. Many kernel errors are cleared and become 0, an empty value or a default.
 */
#include "sgm/sgmpartattr.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "db/util/dbsession.h"
#include "platform/solidkernel/solidkernel.h"
#include "sgm/sgmcadlink.h"
#include "sgm/sgmcadplace.h"
#include "sgm/sgmps.h"
#include "utilities/memory/mem.h"

namespace {

// Doubles as a marker: partName writes it when no name is found, and SgmDbGetCadPartName compares
// against it to choose its fallback.
constexpr const char* kNoPart = "NO_PART";
constexpr const char* kNoHistory = "NO_HISTORY";
constexpr const char* kCorrupt = "Korvin database might be corrupted!!!!!\n\n";

// The entity enquiry's generic class: 0 with it, 1 when it answers fewer
// than two values, or the fail code.
int entityClass(int entity, int* cls) {
  const int code = 5, nMax = 3;
  int items[3] = {0, 0, 0}, n = 0, ifail = 0;
  ENENTY(&code, &entity, &nMax, items, &n, &ifail);
  if (ifail) return SgmPsFailCodePassThrough(ifail);
  // The answer 1 means an entity without a usable class, not a kernel failure. Callers treat it
  // separately: the name and factor lookups return 0 for it, SgmPsGetInstance returns -1.
  if (n < 2) return 1;
  *cls = items[1];
  return 0;
}

// A definition that cannot be found gives 0 with the kernel's error cleared, so callers can treat
// it as an ordinary absence.
int findAttdef(const char* name) {
  int attdef = 0;
  if (int rc = PK_ATTDEF_find(name, &attdef)) return SgmPsClearLastError(rc), 0;
  return attdef;
}

// A definition created here has a single field of the given type, field 0; one that already exists
// is used as it is, without a check of its fields.
int findOrCreateAttdef(const char* name, int fieldType) {
  if (int d = findAttdef(name)) return d;
  int attdef = 0;
  if (int rc = PK_ATTDEF_create(name, 1, &fieldType, &attdef)) return SgmPsClearLastError(rc), 0;
  return attdef;
}

// The entity's first attribute of the named definition, 0 when none.
int firstAttrib(int entity, const char* name) {
  const int attdef = findAttdef(name);
  if (!attdef) return 0;
  int attrib = 0;
  if (int rc = PK_ENTITY_ask_first_attrib(entity, attdef, &attrib)) return SgmPsClearLastError(rc), 0;
  return attrib;
}

bool attribString(int attrib, int field, std::string* out) {
  char* s = nullptr;
  if (int rc = PK_ATTRIB_ask_string(attrib, field, &s)) return SgmPsClearLastError(rc), false;
  *out = s ? s : "";
  // The kernel allocates the string, so it is copied first and then released. A null string counts
  // as found and empty; only a failed enquiry gives false.
  PK_MEMORY_free(s);
  return true;
}

// A failed enquiry and a field without values both give an empty vector, so callers have to test
// for emptiness before taking an element.
std::vector<int> attribInts(int attrib, int field) {
  int n = 0;
  int* v = nullptr;
  if (int rc = PK_ATTRIB_ask_ints(attrib, field, &n, &v)) return SgmPsClearLastError(rc), std::vector<int>{};
  std::vector<int> out(v, v + n);
  PK_MEMORY_free(v);
  return out;
}

std::vector<double> attribDoubles(int attrib, int field) {
  int n = 0;
  double* v = nullptr;
  if (int rc = PK_ATTRIB_ask_doubles(attrib, field, &n, &v)) return SgmPsClearLastError(rc), std::vector<double>{};
  std::vector<double> out(v, v + n);
  PK_MEMORY_free(v);
  return out;
}

// The first part entity connected to the owner, 0 when none.
int partEntityOf(int owner) {
  if (!owner) return 0;
  const int cls = SK_CLASS_PART;
  int list = 0, ifail = 0;
  IDCOEN(&owner, &cls, &list, &ifail);
  if (ifail) return SgmPsFailCodePassThrough(ifail), 0;
  double length = 0;
  OUTLEN(&list, &length, &ifail);
  int part = 0;
  // The first entry is fetched only when the list was measured without error and is not empty;
  // otherwise part stays 0.
  if (!ifail && length >= 1.0) {
    const int one = 1;
    GTTGLI(&list, &one, &one, &part, &ifail);
  }
  int ignored = 0;
  // The list is deleted on success and failure alike. It gets its own fail code so that a problem
  // here does not hide or replace the one tested below.
  DELIST(&list, &ignored);
  return ifail ? 0 : part;
}

// Cuts the text to fit and always ends it when length is positive: with a length of 5, "abcdefg"
// becomes "abcd". With a length of 0 or less nothing is written.
void copyText(const std::string& s, int length, char* out) {
  if (length <= 0) return;
  const std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(length - 1));
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// The part name through a cache (transmit-name or part-name cache).
int partName(SgmPartNameCache& cache, int entity, char* name, int* part) {
  // The caller's name buffer must hold 512 characters, as the text is copied with that limit. For
  // an entity without a usable class the result is 0 and neither output is written.
  int cls = 0;
  const int rc = entityClass(entity, &cls);
  if (rc == 1) return 0;
  if (rc) return rc;
  int owner = SgmPsEntityOwner(entity, cls);
  auto cached = [&]() {
    std::memcpy(name, cache.name, sizeof cache.name);
    if (part) *part = cache.owner;
    return 0;
  };
  // Owner 0 stands for no owner at all, so it must not match the cache even if the cached owner is
  // 0.
  if (owner != 0 && owner == cache.owner) return cached();
  if (cls != SK_CLASS_PART) {
    if (const int p = partEntityOf(owner)) {
      // The entity's body may differ from the cached owner and still belong to the part looked up
      // last, so the cache is tried a second time with the part.
      if (p == cache.partEntity) return cached();
      owner = p;
      cache.partEntity = p;
      cache.owner = p;
    }
  }
  std::string found;
  bool have = false;
  // The transmit name is preferred and the part attribute is the fallback. SgmPsGetPartInformation
  // searches the same two in the opposite order.
  if (int a = firstAttrib(owner, SGM_ATT_XMT_NAME)) have = attribString(a, 0, &found);
  if (!have)
    if (int a = firstAttrib(owner, SGM_ATT_UG_PART)) have = attribString(a, 0, &found);
  if (have) {
    copyText(found, 512, name);
    copyText(found, 512, cache.name);
    cache.owner = owner;
    if (part) *part = owner;
    return 0;
  }
  // A part without a name leaves nothing cached for its owner.
  cache = SgmPartNameCache{};
  std::strcpy(name, kNoPart);
  if (part) *part = 0;
  return -1;
}

// The first link integer of the entity's body or part, 0 when none.
int linkOfOwner(int entity, int cls) {
  // Asks the body or part, not the entity itself; an owner of 0 or one without the link attribute
  // ends in 0.
  const int a = firstAttrib(SgmPsEntityOwner(entity, cls), SGM_ATT_UG_LINK);
  const std::vector<int> v = a ? attribInts(a, 0) : std::vector<int>{};
  return v.empty() ? 0 : v[0];
}

std::string format(const char* f, int a, int b, int c) {
  char text[96];
  std::snprintf(text, sizeof text, f, a, b, c);
  return text;
}

}  // namespace

// Topology such as faces, edges and fins leads to its body, and geometry such as points, curves
// and surfaces to its part. A body or part is its own owner. Unknown classes and failed enquiries
// give 0.
int SgmPsEntityOwner(int entity, int cls) {
  int owner = 0, rc = 0;
  switch (cls) {
    case SK_CLASS_POINT:
      rc = PK_POINT_ask_part(entity, &owner);
      break;
    case SK_CLASS_CURVE:
      rc = PK_CURVE_ask_part(entity, &owner);
      break;
    case SK_CLASS_SURF:
      rc = PK_SURF_ask_part(entity, &owner);
      break;
    case SK_CLASS_VERTEX:
      rc = PK_VERTEX_ask_body(entity, &owner);
      break;
    case SK_CLASS_EDGE:
      rc = PK_EDGE_ask_body(entity, &owner);
      break;
    case SK_CLASS_LOOP:
      rc = PK_LOOP_ask_body(entity, &owner);
      break;
    case SK_CLASS_FACE:
      rc = PK_FACE_ask_body(entity, &owner);
      break;
    case SK_CLASS_SHELL:
      rc = PK_SHELL_ask_body(entity, &owner);
      break;
    case SK_CLASS_FIN:
      rc = PK_FIN_ask_body(entity, &owner);
      break;
    case SK_CLASS_REGION:
      rc = PK_REGION_ask_body(entity, &owner);
      break;
    case SK_CLASS_BODY:
    case SK_CLASS_PART:
      return entity;
    default:
      return 0;
  }
  if (rc) return SgmPsClearLastError(rc), 0;
  return owner;
}

int SgmPsGetPartXmtName(int entity, char* name, int* part) {
  // Runs the same search as SgmPsGetPartName but with a cache of its own, so calls to one do not
  // displace the answer kept for the other.
  return partName(sgmCadLinkCaches().xmtName, entity, name, part);
}

int SgmPsGetPartName(int entity, char* name) { return partName(sgmCadLinkCaches().partName, entity, name, nullptr); }

int SgmDbGetCadPartName(int part, char* name) {
  if (part <= 0) return -1;
  const int rc = SgmPsGetPartName(part, name);
  // An unnamed part takes the name of the embedded model, so for a positive part tag the result is
  // 0 even when the lookup failed.
  if (rc != 0 || std::strcmp(name, kNoPart) == 0) std::strcpy(name, DbGetEmbeddedModelName());
  return 0;
}

int SgmPsGetInstance(int entity, int* tag) {
  int cls = 0;
  const int rc = entityClass(entity, &cls);
  if (rc == 1) return -1;
  if (rc) return rc;
  const int part = SgmPsEntityOwner(entity, cls);
  if (!part) return -1;
  *tag = part;
  int n = 0;
  int* instances = nullptr;
  // The tag already holds the part, so a part whose instances cannot be read still counts as a
  // success.
  if (int e = PK_PART_ask_ref_instances(part, &n, &instances)) return SgmPsClearLastError(e), 0;
  if (n > 0) {
    int assembly = 0;
    double transform[16];
    // Only the first instance is considered. Its assembly replaces the part as the answer, and the
    // transform is received just because the enquiry returns it.
    if (PK_INSTANCE_ask(instances[0], &assembly, transform) == 0 && assembly > 0) *tag = assembly;
  }
  PK_MEMORY_free(instances);
  return 0;
}

void SgmPsSetXmtName(int part, const char* name) {
  const int attdef = findOrCreateAttdef(SGM_ATT_XMT_NAME, SK_FIELD_STRING);
  if (!attdef) return;
  int target = part;
  // The name goes on the assembly that instances the part, when there is one. The target is set
  // back on failure because the call may have changed it.
  if (SgmPsGetInstance(part, &target) != 0) target = part;
  int attrib = 0;
  if (int rc = PK_ENTITY_ask_first_attrib(target, attdef, &attrib)) (void)SgmPsClearLastError(rc);
  // An existing attribute is reused and its string replaced, so repeated calls do not pile up
  // attributes on the target.
  if (!attrib)
    if (int rc = PK_ATTRIB_create_empty(target, attdef, &attrib)) (void)SgmPsClearLastError(rc);
  if (!attrib) return;
  if (int rc = PK_ATTRIB_set_string(attrib, 0, name)) (void)SgmPsClearLastError(rc);
}

int SgmPsAddEntityTagAttr(int entity, int tagId) {
  // Attributes of the older tag definition are removed from the entity before the current one is
  // written. If that definition does not exist in the session there is nothing to remove.
  if (const int old = findAttdef(SGM_ATT_OLD_TAG)) {
    int n = 0;
    if (int rc = PK_ENTITY_delete_attribs(entity, old, &n)) (void)SgmPsClearLastError(rc);
  }
  const int attdef = findOrCreateAttdef(SGM_ATT_TAG, SK_FIELD_INT);
  if (!attdef) return SgmPsClearLastError(SK_ERR_BAD_ARGUMENT);
  int attrib = 0;
  if (int rc = PK_ENTITY_ask_first_attrib(entity, attdef, &attrib)) return SgmPsClearLastError(rc);
  if (!attrib) {
    if (int rc = PK_ATTRIB_create_empty(entity, attdef, &attrib)) return SgmPsClearLastError(rc);
    const int rc = PK_ATTRIB_set_ints(attrib, 0, 1, &tagId);
    return rc ? SgmPsClearLastError(rc) : 0;
  }
  // The entity carries the attribute: the tag id joins its values once.
  std::vector<int> values = attribInts(attrib, 0);
  // With stored values {5, 9}, adding 9 changes nothing and adding 12 gives {5, 9, 12}.
  if (std::find(values.begin(), values.end(), tagId) != values.end()) return 0;
  try {
    values.push_back(tagId);
  } catch (const std::bad_alloc&) {
    std::printf("%s", kCorrupt);
    return 0;
  }
  // Setting the field replaces all its values, so the old ones are sent back together with the new
  // one.
  const int rc = PK_ATTRIB_set_ints(attrib, 0, static_cast<int>(values.size()), values.data());
  return rc ? SgmPsClearLastError(rc) : 0;
}

void SgmPsSetConvFactor(int part, double factor) {
  const int attdef = findOrCreateAttdef(SGM_ATT_CONV_FACTOR, SK_FIELD_DOUBLE);
  if (!attdef) return;
  int attrib = 0;
  if (int rc = PK_ENTITY_ask_first_attrib(part, attdef, &attrib)) return (void)SgmPsClearLastError(rc);
  std::vector<double> values;
  if (attrib) {
    values = attribDoubles(attrib, 0);
  } else if (int rc = PK_ATTRIB_create_empty(part, attdef, &attrib)) {
    return (void)SgmPsClearLastError(rc);
  }
  try {
    // The new factor goes behind the values already there and the whole list is written back:
    // {1000} with 25.4 added becomes {1000, 25.4}.
    values.push_back(factor);
  } catch (const std::bad_alloc&) {
    std::printf("%s", kCorrupt);
    return;
  }
  if (int rc = PK_ATTRIB_set_doubles(attrib, 0, static_cast<int>(values.size()), values.data()))
    (void)SgmPsClearLastError(rc);
}

int SgmPsGetConvFactor(int entity, double* factor) {
  *factor = 1.0;
  SgmConvFactorCache& cache = sgmCadLinkCaches().conv;
  int cls = 0;
  const int rc = entityClass(entity, &cls);
  if (rc == 1) return 0;
  if (rc) return rc;
  int owner = SgmPsEntityOwner(entity, cls);
  // The cache holds a single owner, so a run of calls for entities of one part avoids the
  // attribute searches after the first.
  if (owner != 0 && owner == cache.owner) {
    *factor = cache.factor;
    return 0;
  }
  if (cls != SK_CLASS_PART) {
    // An entity below a part is answered for the part. A body without one carries on as its own
    // owner, while any other entity without a part fails with -1.
    const int p = partEntityOf(owner);
    if (p) {
      owner = p;
      cache.owner = p;
      cache.factor = 1.0;
    } else if (cls != SK_CLASS_BODY) {
      return -1;
    }
  }
  // Each answer found from here on is stored together with its owner, so that the next call for
  // the same owner ends at the cache test above.
  auto found = [&](double f) {
    *factor = f;
    cache.owner = owner;
    cache.factor = f;
    return 0;
  };
  if (owner == 0) {
    float scaled = 1.0f;
    if (SgmGetPrefScaledValue(&scaled) == 0) return found(scaled);
    return 0;
  }
  // The part attribute comes first: a 1 in its field 2 gives SGM_INCH_FACTOR and any other value
  // gives 1000. Next is the factor attribute, whose empty list means SGM_INCH_FACTOR, and last the
  // ACIS one, whose empty list means 1.
  if (int a = firstAttrib(owner, SGM_ATT_UG_PART)) {
    const std::vector<int> unit = attribInts(a, 2);
    if (!unit.empty()) return found(unit[0] == 1 ? SGM_INCH_FACTOR : 1000.0);
  }
  if (int a = firstAttrib(owner, SGM_ATT_CONV_FACTOR)) {
    const std::vector<double> v = attribDoubles(a, 0);
    return found(v.empty() ? SGM_INCH_FACTOR : v[0]);
  }
  if (int a = firstAttrib(owner, SGM_ATT_ACIS_CONV_FACTOR)) {
    const std::vector<double> v = attribDoubles(a, 0);
    return found(v.empty() ? 1.0 : v[0]);
  }
  return -1;
}

int SgmPsGetPartInformation(int entity, int length, char* name, char* history) {
  if (length > 0) name[0] = history[0] = '\0';
  std::string n, h;
  int attrib = firstAttrib(entity, SGM_ATT_UG_PART);
  // When the part attribute gives no name, the search moves to the transmit name, and from then on
  // attrib refers to that attribute.
  if (!attrib || !attribString(attrib, 0, &n)) {
    attrib = firstAttrib(entity, SGM_ATT_XMT_NAME);
    h = kNoHistory;
    if (!attrib || !attribString(attrib, 0, &n)) n = kNoPart;
  }
  std::string field1;
  // Field 1 is read from whichever attribute supplied the name. A transmit-name attribute whose
  // definition was created here has only field 0, so its history stays NO_HISTORY.
  if (attrib && attribString(attrib, 1, &field1)) h = field1;
  copyText(n, length, name);
  copyText(h, length, history);
  return 0;
}

int SgmPsSetPartHistory(int entity, const char* history) {
  const int attrib = firstAttrib(entity, SGM_ATT_UG_PART);
  std::string old;
  // The history is replaced only where field 1 can already be read; no attribute is created for
  // it, and the result is 0 in either case.
  if (attrib && attribString(attrib, 1, &old))
    if (int rc = PK_ATTRIB_set_string(attrib, 1, history)) (void)SgmPsClearLastError(rc);
  return 0;
}

int SgmPsGetEntityLayer(int entity, int* layer) {
  *layer = -1;
  if (int a = firstAttrib(entity, SGM_ATT_UG_LINK)) {
    const std::vector<int> v = attribInts(a, 0);
    // The layer is the third integer of the link attribute, so shorter lists fall through to the
    // layer attribute. There a value of 1023 is not accepted, and the result becomes 1 with the
    // layer left at -1.
    if (v.size() > 2) {
      *layer = v[2];
      return 0;
    }
  }
  if (int a = firstAttrib(entity, SGM_ATT_LAYER)) {
    const std::vector<int> v = attribInts(a, 0);
    if (!v.empty() && v[0] != 1023) {
      *layer = v[0];
      return 0;
    }
  }
  return 1;
}

int SgmPsEntityHandle(int entity, int length, char* text) {
  std::string handle;
  const int a = firstAttrib(entity, SGM_ATT_UG_LINK);
  const std::vector<int> link = a ? attribInts(a, 0) : std::vector<int>{};
  int cls = 0;
  // The entity's own link number wins. With a body link of 12 and an identifier of 34, an entity
  // without its own link gets "UGH12.PSNId34.T" followed by its class number; a body or an entity
  // of unreadable class gets "0".
  if (!link.empty()) {
    handle = std::to_string(link[0]);
  } else if (entityClass(entity, &cls) != 0 || cls == SK_CLASS_BODY) {
    handle = "0";
  } else {
    int identifier = 0;
    if (int rc = PK_ENTITY_ask_identifier(entity, &identifier)) (void)SgmPsClearLastError(rc);
    handle = format("UGH%d.PSNId%d.T%d", linkOfOwner(entity, cls), identifier, cls);
  }
  copyText(handle, length, text);
  return 0;
}

int SgmPsComposeModelHandle(int entity, int length, char* text, int* handleKind) {
  if (length > 0) text[0] = '\0';
  *handleKind = 0;
  char part[512] = {};
  (void)SgmPsGetPartName(entity, part);
  // Limiting the name to 99 characters keeps its length in two digits, which is all the digits
  // buffer and the layout have room for.
  const std::size_t n = std::min<std::size_t>(std::strlen(part), 99);
  char digits[4];
  std::snprintf(digits, sizeof digits, "%-2d", static_cast<int>(n));
  std::string out = std::string(digits) + std::string(part, n);
  // The padding makes the handle start at character 130 whatever the name: "wheel" gives "5 wheel"
  // followed by blanks. Count and name take at most 101 characters, so nothing is cut here.
  out.resize(130, ' ');
  std::string handle;
  int cls = 0;
  int body = 0;
  auto bodyType = [&](int owner) {
    int type = 0;
    // A failed enquiry gives type 0, so such an owner is treated as not being a sheet body.
    if (owner && PK_BODY_ask_type(owner, &type) != 0) type = 0;
    return type;
  };
  const int a = firstAttrib(entity, SGM_ATT_UG_LINK);
  const std::vector<int> link = a ? attribInts(a, 0) : std::vector<int>{};
  if (!link.empty()) {
    const int rcClass = entityClass(entity, &cls);
    body = rcClass == 0 ? SgmPsEntityOwner(entity, cls) : 0;
    // A linked entity uses its own number, with "UGH" in front only on a sheet body, and the
    // second link integer becomes the handle kind.
    handle = bodyType(body) == SK_BODY_SHEET ? "UGH" + std::to_string(link[0]) : std::to_string(link[0]);
    if (link.size() > 1) *handleKind = link[1];
  } else if (entityClass(entity, &cls) != 0 || cls == SK_CLASS_BODY) {
    out += "  ";
    copyText(out, length, text);
    return 0;
  } else {
    body = SgmPsEntityOwner(entity, cls);
    const int ba = firstAttrib(body, SGM_ATT_UG_LINK);
    const std::vector<int> bodyLink = ba ? attribInts(ba, 0) : std::vector<int>{};
    const int first = bodyLink.empty() ? 0 : bodyLink[0];
    int identifier = 0;
    if (cls == SK_CLASS_VERTEX) {
      int nEdges = 0;
      int* edges = nullptr;
      int* senses = nullptr;
      const int rc = PK_VERTEX_ask_oriented_edges(entity, &nEdges, &edges, &senses);
      if (rc) (void)SgmPsClearLastError(rc);
      // A vertex with fewer than two edges cannot be described by its edges and takes its own
      // handle instead.
      if (rc || nEdges < 2) {
        char own[128];
        (void)SgmPsEntityHandle(entity, sizeof own, own);
        handle = own;
      } else {
        std::vector<int> order(edges, edges + nEdges);
        // The sense of the first edge decides the direction of the whole list; the edges keep
        // their order around the vertex, only read backwards.
        if (senses[0] == 1) std::reverse(order.begin(), order.end());
        for (int e : order) {
          char h[128];
          (void)SgmPsEntityHandle(e, sizeof h, h);
          const std::size_t add = std::strlen(h) + (handle.empty() ? 0 : 1);
          // An edge whose handle would bring the text to 256 characters is skipped with a warning,
          // though a shorter one after it may still fit. The joined text is cut to 128 characters
          // at the end.
          if (handle.size() + add >= 256) {
            std::printf("\n***** WARNING: NUMBER OF EDGES PER VERTEX EXCEEDED WHILE COMPOSING HANDLES!!");
            std::printf("\n***** YOU MIGHT HAVE PROBLEM UPDATING THE MODEL.");
            continue;
          }
          if (!handle.empty()) handle += ".";
          handle += h;
        }
      }
      PK_MEMORY_free(edges);
      PK_MEMORY_free(senses);
      if (handle.size() > 128) handle.resize(128);
    } else if (cls == SK_CLASS_FIN) {
      int edge = 0, positive = 0;
      const int fin = entity;
      // The fin's edge: the edge of the fin's curve.
      int curve = 0;
      double interval[2];
      if (PK_FIN_ask_geometry(fin, &curve, interval) == 0) {
        int nEdges = 0;
        int* edges = nullptr;
        if (PK_CURVE_ask_edges(curve, &nEdges, &edges) == 0 && nEdges > 0) edge = edges[0];
        PK_MEMORY_free(edges);
      }
      if (int rc = PK_FIN_is_positive(fin, &positive)) (void)SgmPsClearLastError(rc);
      if (edge && PK_ENTITY_ask_identifier(edge, &identifier) != 0) identifier = 0;
      char h[128];
      // The number after the identifier is the fin's direction, 0 for positive and 1 otherwise,
      // which keeps the two fins of one edge apart. Without an edge the identifier is 0.
      std::snprintf(h, sizeof h, "UGH%d.PSNId%d.%d.T%d", first, identifier, positive ? 0 : 1, SK_CLASS_FIN);
      handle = h;
    } else if (cls == SK_CLASS_EDGE) {
      // The kind taken from the body's link lasts only for a sheet body, where the edge is named
      // by the body's link number. On other bodies the edge gets its own identifier and the kind
      // returns to 0.
      if (bodyLink.size() > 1) *handleKind = bodyLink[1];
      if (bodyType(body) == SK_BODY_SHEET) {
        handle = std::to_string(first);
      } else {
        if (int rc = PK_ENTITY_ask_identifier(entity, &identifier)) (void)SgmPsClearLastError(rc);
        handle = format("UGH%d.PSNId%d.T%d", first, identifier, SK_CLASS_EDGE);
        *handleKind = 0;
      }
    } else {
      if (int rc = PK_ENTITY_ask_identifier(entity, &identifier)) (void)SgmPsClearLastError(rc);
      handle = format("UGH%d.PSNId%d.T%d", first, identifier, cls);
    }
  }
  out += handle;
  copyText(out, length, text);
  return 0;
}

int SgmPsComposeUgLink(const char* path, const char* text, int number, char* link) {
  std::string p = path ? path : "";
  const std::string ext = ".xmt_txt";
  // This ending is removed before the last dot is looked for, so "models/wheel.prt.xmt_txt" loses
  // both suffixes and becomes "wheel".
  if (p.size() >= ext.size() && p.compare(p.size() - ext.size(), ext.size(), ext) == 0) p.resize(p.size() - ext.size());
  const std::size_t slash = p.find_last_of("/\\:]~");
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) base.resize(dot);
  const std::string t = text ? text : "";
  // Base and text share 242 characters and the base gives way first. With "UG:", two colons and a
  // number of at most 8 characters, the link needs up to 256 bytes including its end, provided the
  // text itself is no longer than 242.
  const std::size_t room = t.size() < 242 ? 242 - t.size() : 0;
  if (base.size() > room) base.resize(room);
  std::string num = std::to_string(number);
  if (num.size() > 8) num.resize(8);
  // The path above with the text "hub" and number 7 gives "UG:wheel:hub:7". The text should hold
  // no colon, because SgmPsParseUgLink ends it at the first one.
  const std::string out = "UG:" + base + ":" + t + ":" + num;
  std::memcpy(link, out.c_str(), out.size() + 1);
  return 0;
}

int SgmPsParseUgLink(const char* link, char* name, char* text, int* number) {
  if (std::strncmp(link, "UG", 2) != 0) return SGM_STS_NOT_UG_LINK;
  const char* p = link + 2;
  // The colon after "UG" is optional when reading. The name ends at the next colon and is cut to
  // 252 characters, so its buffer needs 253.
  if (*p == ':') ++p;
  const char* colon = std::strchr(p, ':');
  std::string n = colon ? std::string(p, colon) : std::string(p);
  if (n.size() > 252) n.resize(252);
  std::strcpy(name, n.c_str());
  // When the name has no colon after it, p moves to the end of the string, which leaves the text
  // empty and the number 0.
  p = colon ? colon + 1 : p + std::strlen(p);
  colon = std::strchr(p, ':');
  const std::string t = colon ? std::string(p, colon) : std::string(p);
  std::strcpy(text, t.c_str());
  *number = colon ? std::atoi(colon + 1) : 0;
  return 0;
}

int SgmPsGetAttributeString(int entity, const char* attribute, char** text) {
  *text = nullptr;
  const int a = firstAttrib(entity, attribute);
  std::string s;
  if (!a || !attribString(a, 0, &s)) return -1;
  // Three bytes beyond the text leave room for its terminator and two further zero bytes. The
  // block passes to the caller, who has to release it; on every failure the output stays null.
  auto* copy = static_cast<char*>(MEM_ALLOC(MEM_APPL_ASMDB, static_cast<unsigned>(s.size() + 3)));
  if (!copy) return 1000025;
  std::memcpy(copy, s.c_str(), s.size() + 1);
  copy[s.size() + 1] = copy[s.size() + 2] = '\0';
  *text = copy;
  return 0;
}
