// Loader of the new-database data file: parse and check every row against the schema, then
// create the database and store the rows in file order.
#include "tools/kdbinit/kdbinit.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/kdb/kdb.h"

// Looks beside the executable first, then in the share directory next to its parent: for
// /opt/x/bin/kdbinit that is /opt/x/bin/newdb.dat, then /opt/x/share/krv7zep/newdb.dat. If neither
// exists the first path is returned, so a later read error names a concrete place. The search runs
// once, and the static string keeps the returned pointer valid for later callers.
const char* kdbinitDefaultDataFile() {
  static const std::string path = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the link the program's directory is unknown, so the name is taken relative to the
    // current directory.
    if (ec) return std::string("newdb.dat");
    const std::filesystem::path dir = exe.parent_path();
    for (const std::filesystem::path& p : {dir / "newdb.dat", dir.parent_path() / "share" / "krv7zep" / "newdb.dat"})
      if (std::filesystem::is_regular_file(p, ec)) return p.string();
    return (dir / "newdb.dat").string();
  }();
  return path.c_str();
}

namespace {

// One value of the data file.
struct KiValue {
  // Decides which of the members below carry meaning. There is no kind for booleans: true and
  // false are stored as Int 1 and 0, so they also pass wherever an integer in that range does.
  enum Kind { Null, Int, Real, Text, Ref, List } kind = Null;
  std::int64_t i = 0;
  double d = 0.0;
  std::string s;               // Text: the string; Ref: the key name
  std::vector<KiValue> items;  // Ref: the key field values; List: the entries
  std::string text;            // Ref: the reference as written (for messages)
};

struct KiAssign {
  std::string attr;
  KiValue value;
};

struct KiRow {
  // First physical line of the row, so messages about a row continued over several lines point at
  // its start.
  int line = 0;
  std::string entity;
  std::vector<KiAssign> assigns;
};

// ---------------------------------------------------------------------------------------------
// Parsing

class KiParser {
 public:
  // Keeps a reference to the text, not a copy, so the string must outlive the parser and stay
  // unchanged while it works.
  explicit KiParser(const std::string& text) : m_t(text) {}

  // Reads an entity name and then attribute = value pairs until the text ends: Item id=5 name="x"
  // gives entity Item with two assignments. An entity name alone is also accepted here; missing
  // key attributes are caught later by kiCheckRow. On failure the row may be partly filled and
  // must not be used.
  bool parseRow(KiRow& row, std::string& err) {
    skipSpace();
    if (!ident(row.entity)) return fail("expected an entity name", err);
    for (;;) {
      skipSpace();
      if (atEnd()) return true;
      KiAssign a;
      if (!ident(a.attr)) return fail("expected an attribute name", err);
      skipSpace();
      if (!take('=')) return fail("expected '=' after attribute '" + a.attr + "'", err);
      skipSpace();
      if (!value(a.value, true, err)) return false;
      row.assigns.push_back(std::move(a));
    }
  }

 private:
  bool atEnd() const { return m_p >= m_t.size(); }
  // The '\0' returned at the end lets take() fail there without a bounds check of its own.
  char peek() const { return atEnd() ? '\0' : m_t[m_p]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++m_p;
    return true;
  }
  void skipSpace() {
    while (!atEnd() && std::isspace(static_cast<unsigned char>(m_t[m_p]))) ++m_p;
  }
  // Always returns false, so a caller can set the message and give up in one statement. The column
  // counts from 1 in the joined row, so for a continued row it is not the column of a physical
  // line.
  bool fail(const std::string& msg, std::string& err) {
    err = msg + (atEnd() ? " at the end of the row" : " at column " + std::to_string(m_p + 1));
    return false;
  }
  bool ident(std::string& out) {
    std::size_t b = m_p;
    // On failure the position is unchanged, so the reported column is where the name should have
    // started. The cast matters because the character functions are undefined for negative char
    // values.
    if (atEnd() || !(std::isalpha(static_cast<unsigned char>(peek())) || peek() == '_')) return false;
    while (!atEnd() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')) ++m_p;
    out = m_t.substr(b, m_p - b);
    return true;
  }

  // The first character selects the form: '"' a string, '@' a reference, '[' a list, anything else
  // a bare word. Entries are parsed with allowList false, so lists cannot nest, while a reference
  // may contain further references as key values.
  bool value(KiValue& v, bool allowList, std::string& err) {
    char c = peek();
    if (c == '"') return text(v, err);
    if (c == '@') return ref(v, err);
    if (c == '[') {
      if (!allowList) return fail("a list is not allowed here", err);
      ++m_p;
      v.kind = KiValue::List;
      skipSpace();
      // An empty list is accepted only here. After a comma another value is required, so "[1,]"
      // fails with "expected a value".
      if (take(']')) return true;
      for (;;) {
        skipSpace();
        KiValue item;
        if (!value(item, false, err)) return false;
        v.items.push_back(std::move(item));
        skipSpace();
        if (take(']')) return true;
        if (!take(',')) return fail("expected ',' or ']'", err);
      }
    }
    // A bare word: null, true, false or a number.
    std::size_t b = m_p;
    while (!atEnd() && !std::isspace(static_cast<unsigned char>(peek())) && peek() != ',' && peek() != ')' &&
           peek() != ']')
      ++m_p;
    std::string w = m_t.substr(b, m_p - b);
    if (w.empty()) return fail("expected a value", err);
    if (w == "null") {
      v.kind = KiValue::Null;
      return true;
    }
    if (w == "true" || w == "false") {
      v.kind = KiValue::Int;
      v.i = w == "true";
      return true;
    }
    // Integers are tried first. A number too large for 64 bits sets errno and falls through to the
    // real parse, so 9223372036854775808 becomes a Real, which kiCheckScalar then refuses for
    // integer attributes.
    errno = 0;
    char* end = nullptr;
    long long ll = std::strtoll(w.c_str(), &end, 10);
    if (*end == '\0' && errno == 0) {
      v.kind = KiValue::Int;
      v.i = ll;
      return true;
    }
    errno = 0;
    double d = std::strtod(w.c_str(), &end);
    // The digit test turns away "inf" and "nan", which strtod would accept. The errno test also
    // rejects values outside the range of a double.
    if (*end == '\0' && errno == 0 && w.find_first_of("0123456789") != std::string::npos) {
      v.kind = KiValue::Real;
      v.d = d;
      return true;
    }
    // Steps back to the start of the word so that the message gives its column, not the column
    // after it.
    m_p = b;
    return fail("bad value '" + w + "'", err);
  }

  bool text(KiValue& v, std::string& err) {
    ++m_p;  // opening quote
    v.kind = KiValue::Text;
    for (;;) {
      if (atEnd()) return fail("unterminated string", err);
      char c = m_t[m_p++];
      if (c == '"') return true;
      if (c == '\\') {
        if (atEnd()) return fail("unterminated string", err);
        char e = m_t[m_p++];
        if (e != '"' && e != '\\') {
          // Steps back so that the reported column is that of the character after the backslash.
          --m_p;
          return fail("unknown escape in string", err);
        }
        c = e;
      }
      v.s += c;
    }
  }

  bool ref(KiValue& v, std::string& err) {
    // Remembers the position of the '@', so that v.text can hold the reference exactly as written
    // for the message in kiResolve.
    std::size_t b = m_p++;
    v.kind = KiValue::Ref;
    if (!ident(v.s)) return fail("expected a key name after '@'", err);
    // The parenthesis must follow the name directly; "@Key (1)" is refused.
    if (!take('(')) return fail("expected '(' after key " + v.s, err);
    skipSpace();
    if (!take(')')) {
      for (;;) {
        skipSpace();
        KiValue item;
        if (!value(item, false, err)) return false;
        v.items.push_back(std::move(item));
        skipSpace();
        if (take(')')) break;
        if (!take(',')) return fail("expected ',' or ')'", err);
      }
    }
    v.text = m_t.substr(b, m_p - b);
    return true;
  }

  const std::string& m_t;
  std::size_t m_p = 0;
};

// Removes a '#' comment (outside strings) and trailing blanks; tells whether the line ends in '\'.
bool kiStripLine(std::string& s) {
  // Tracks whether the scan is inside quotes, so that a '#' in a string is kept. A backslash
  // inside a string skips the next character, so an escaped quote does not end the string.
  bool inStr = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (inStr) {
      if (s[i] == '\\')
        ++i;
      else if (s[i] == '"')
        inStr = false;
    } else if (s[i] == '"') {
      inStr = true;
    } else if (s[i] == '#') {
      s.erase(i);
      break;
    }
  }
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  if (!s.empty() && s.back() == '\\' && !inStr) {
    s.pop_back();
    return true;
  }
  return false;
}

// Joins continued lines into one logical row, parses it and appends it to rows in file order.
// Reading stops at the first bad row.
bool kiReadRows(const std::string& path, std::vector<KiRow>& rows, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = path + ": cannot be read";
    return false;
  }
  std::string line, logical;
  int lineNo = 0, rowLine = 0;
  bool more = false;
  while (std::getline(in, line)) {
    ++lineNo;
    // Files with CRLF line ends keep the '\r' after getline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool cont = kiStripLine(line);
    if (!more) rowLine = lineNo;
    logical += line;
    // The blank keeps the last word of one line apart from the first word of the next.
    logical += ' ';
    more = cont;
    if (more) continue;
    // Empty and comment-only lines have shrunk to blanks and make no row.
    std::string::size_type nb = logical.find_first_not_of(" \t");
    if (nb != std::string::npos) {
      KiRow row;
      row.line = rowLine;
      KiParser p(logical);
      std::string perr;
      if (!p.parseRow(row, perr)) {
        err = path + ":" + std::to_string(rowLine) + ": " + perr;
        return false;
      }
      rows.push_back(std::move(row));
    }
    logical.clear();
  }
  // The last line asked for a continuation that never came, so its text was collected but not
  // parsed.
  if (more) {
    err = path + ":" + std::to_string(rowLine) + ": the last row continues past the end of the file";
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Checking against the schema

const char* kiKindName(KdbKind k) {
  switch (k) {
    case KdbKind::I8:
      return "I8";
    case KdbKind::U8:
      return "U8";
    case KdbKind::I16:
      return "I16";
    case KdbKind::U16:
      return "U16";
    case KdbKind::I32:
      return "I32";
    case KdbKind::U32:
      return "U32";
    case KdbKind::I64:
      return "I64";
    case KdbKind::F32:
      return "F32";
    case KdbKind::F64:
      return "F64";
    case KdbKind::STR:
      return "STR";
    case KdbKind::LOG:
      return "LOG";
    case KdbKind::REF:
      return "reference";
    case KdbKind::SET:
      return "set";
    case KdbKind::LIST:
      return "list";
    case KdbKind::REFARR:
      return "reference array";
    case KdbKind::REFFIX:
      return "fixed reference array";
    case KdbKind::ARR:
      return "array";
    case KdbKind::FIXARR:
      return "fixed array";
  }
  return "?";
}

// Gives the inclusive limits of an integer kind. False means the kind is not an integer and leaves
// lo and hi untouched. LOG counts as an integer from 0 to 1, which is what true and false parse
// to.
bool kiIntRange(KdbKind k, std::int64_t& lo, std::int64_t& hi) {
  switch (k) {
    case KdbKind::I8:
      lo = INT8_MIN;
      hi = INT8_MAX;
      return true;
    case KdbKind::U8:
      lo = 0;
      hi = UINT8_MAX;
      return true;
    case KdbKind::I16:
      lo = INT16_MIN;
      hi = INT16_MAX;
      return true;
    case KdbKind::U16:
      lo = 0;
      hi = UINT16_MAX;
      return true;
    case KdbKind::I32:
      lo = INT32_MIN;
      hi = INT32_MAX;
      return true;
    case KdbKind::U32:
      lo = 0;
      hi = UINT32_MAX;
      return true;
    case KdbKind::I64:
      lo = INT64_MIN;
      hi = INT64_MAX;
      return true;
    case KdbKind::LOG:
      lo = 0;
      hi = 1;
      return true;
    default:
      return false;
  }
}

// Declared ahead because kiCheckScalar and kiCheckRef call each other: a key field can itself be a
// reference with its own key values.
bool kiCheckRef(const KiValue& v, const Entity* target, std::string& err);

// A single (non-aggregate) value of kind k.
bool kiCheckScalar(KdbKind k, const Entity* target, const KiValue& v, const std::string& what, std::string& err) {
  // Null passes for every kind here; callers that don't allow it must test for it before calling.
  if (v.kind == KiValue::Null) return true;
  std::int64_t lo = 0, hi = 0;
  if (kiIntRange(k, lo, hi)) {
    if (v.kind != KiValue::Int) {
      err = what + " needs an integer";
      return false;
    }
    // With U8 the limits are 0 and 255, so 300 is refused here instead of being cut down when
    // stored.
    if (v.i < lo || v.i > hi) {
      err = what + ": " + std::to_string(v.i) + " is outside the range of " + kiKindName(k);
      return false;
    }
    return true;
  }
  switch (k) {
    case KdbKind::F32:
    case KdbKind::F64:
      // An integer such as 3 is fine for a real field; it is converted to double when stored.
      if (v.kind != KiValue::Int && v.kind != KiValue::Real) {
        err = what + " needs a number";
        return false;
      }
      return true;
    case KdbKind::STR:
      if (v.kind != KiValue::Text) {
        err = what + " needs a string";
        return false;
      }
      return true;
    case KdbKind::REF:
      if (v.kind != KiValue::Ref) {
        err = what + " needs a reference (@Key(...))";
        return false;
      }
      return kiCheckRef(v, target, err);
    default:
      err = what + ": unsupported kind";
      return false;
  }
}

// Checks a reference against the schema only: the key exists, is unique, leads to a fitting entity
// and gets the right values. Whether such an instance exists is settled by kiResolve when the row
// is stored.
bool kiCheckRef(const KiValue& v, const Entity* target, std::string& err) {
  const KeyDesc* key = Schema::get().getKey(v.s.c_str());
  if (!key) {
    err = "unknown key " + v.s;
    return false;
  }
  if (!key->isUnique()) {
    err = "key " + v.s + " is not unique; a reference needs a unique key";
    return false;
  }
  // A key of a subtype of the target is accepted, since its instances are also instances of the
  // target. Without a target this test is skipped.
  if (target && !key->getEntity()->isSubtypeOf(*target)) {
    err = std::string("key ") + v.s + " finds " + key->getEntity()->getName() + ", not " + target->getName();
    return false;
  }
  if (static_cast<int>(v.items.size()) != key->getFieldCount()) {
    err = "key " + v.s + " takes " + std::to_string(key->getFieldCount()) + " values, " +
          std::to_string(v.items.size()) + " given";
    return false;
  }
  // Values match key fields by position. The count was compared above, so v.items[i] stays in
  // range.
  for (int i = 0; i < key->getFieldCount(); ++i) {
    const Attribute* f = key->getField(i);
    if (v.items[i].kind == KiValue::Null) {
      err = "key " + v.s + ": null key value";
      return false;
    }
    if (!kiCheckScalar(f->getKind(), f->getTarget(), v.items[i], std::string("key field ") + f->getName(), err))
      return false;
  }
  return true;
}

bool kiCheckAssign(const Attribute& a, const KiValue& v, std::string& err) {
  std::string what = std::string("attribute ") + a.getName();
  KdbKind k = a.getKind();
  switch (k) {
    case KdbKind::SET:
    case KdbKind::LIST:
    case KdbKind::REFARR:
    case KdbKind::REFFIX:
    case KdbKind::ARR:
    case KdbKind::FIXARR: {
      if (v.kind == KiValue::Null) return true;
      if (v.kind != KiValue::List) {
        err = what + " (" + kiKindName(k) + ") needs a list [...]";
        return false;
      }
      int fixed = a.getFixedSize();
      // Fewer entries than the fixed size are allowed, more are not: with size 3, a list of four
      // is refused.
      if ((k == KdbKind::REFFIX || k == KdbKind::FIXARR) && static_cast<int>(v.items.size()) > fixed) {
        err = what + " holds " + std::to_string(fixed) + " entries, " + std::to_string(v.items.size()) + " given";
        return false;
      }
      // Decides how null entries are treated. Reference arrays may have empty slots, so null is
      // let through for REFARR and REFFIX, while sets, lists and number arrays refuse it.
      bool refs = k != KdbKind::ARR && k != KdbKind::FIXARR;
      for (std::size_t i = 0; i < v.items.size(); ++i) {
        const KiValue& it = v.items[i];
        std::string w = what + " entry " + std::to_string(i + 1);
        if (refs) {
          if (it.kind == KiValue::Null && (k == KdbKind::SET || k == KdbKind::LIST)) {
            err = w + ": a set or list holds no null entries";
            return false;
          }
          if (!kiCheckScalar(KdbKind::REF, a.getTarget(), it, w, err)) return false;
        } else {
          if (it.kind == KiValue::Null) {
            err = w + ": null in a number array";
            return false;
          }
          if (!kiCheckScalar(a.getElementKind(), nullptr, it, w, err)) return false;
        }
      }
      return true;
    }
    default:
      return kiCheckScalar(k, a.getTarget(), v, what + " (" + kiKindName(k) + ")", err);
  }
}

// Tests the whole row before anything is stored. kiStoreRow and kiResolve rely on this and use the
// entity, attribute and key pointers without testing them again.
bool kiCheckRow(const KiRow& row, std::string& err) {
  const Entity* e = Schema::get().getEntity(row.entity.c_str());
  if (!e) {
    err = "unknown entity " + row.entity;
    return false;
  }
  for (std::size_t i = 0; i < row.assigns.size(); ++i) {
    const KiAssign& as = row.assigns[i];
    const Attribute* a = e->getAttribute(as.attr.c_str());
    if (!a) {
      err = "entity " + row.entity + " has no attribute " + as.attr;
      return false;
    }
    // Compares with the earlier assignments only, which finds every pair once.
    for (std::size_t j = 0; j < i; ++j)
      if (row.assigns[j].attr == as.attr) {
        err = "attribute " + as.attr + " given twice";
        return false;
      }
    if (!kiCheckAssign(*a, as.value, err)) return false;
  }
  if (const KeyDesc* pk = e->getPrimaryKey()) {
    for (int i = 0; i < pk->getFieldCount(); ++i) {
      const char* f = pk->getField(i)->getName();
      bool found = false;
      // Being named is not enough, as an explicit null also counts as missing. Names are unique by
      // now, so at most one assignment matches.
      for (const KiAssign& as : row.assigns)
        if (as.attr == f) found = as.value.kind != KiValue::Null;
      if (!found) {
        err = std::string("key attribute ") + f + " of " + pk->getName() + " is missing";
        return false;
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Storing

std::string kiResultText(const KdbResult& r) {
  return std::string(r.whatIsError()) + " (SQL code " + std::to_string(r.SQLCode()) + ")";
}

bool kiResolve(Database& db, const KiValue& v, InstanceHandle& out, std::string& err);

// Sets field i of a key being built, for a lookup or for an insert. A reference value is first
// resolved to an instance, which may recurse through kiResolve. Failures of the setters meet in r
// and are reported once at the end.
bool kiSetKeyField(Database& db, KeyStructure& ks, int i, const KiValue& v, std::string& err) {
  KdbKind k = ks.getKeyDesc()->getField(i)->getKind();
  bool real = k == KdbKind::F32 || k == KdbKind::F64;
  KdbResult r;
  switch (v.kind) {
    case KiValue::Int:
      // The choice follows the field's kind, not the value's: 5 for an F64 field is set as 5.0.
      r = real ? ks.setFieldReal(i, static_cast<double>(v.i)) : ks.setField(i, v.i);
      break;
    case KiValue::Real:
      r = ks.setFieldReal(i, v.d);
      break;
    case KiValue::Text:
      r = ks.setFieldText(i, v.s.c_str());
      break;
    case KiValue::Ref: {
      InstanceHandle h;
      if (!kiResolve(db, v, h, err)) return false;
      r = ks.setFieldRef(i, h);
      break;
    }
    default:
      r = ks.setFieldNull(i);
      break;
  }
  if (!r.isOk()) {
    err = std::string("key field ") + ks.getKeyDesc()->getField(i)->getName() + ": " + kiResultText(r);
    return false;
  }
  return true;
}

// Finds the instance a reference names by looking up its key in the database. Rows are stored in
// file order, so a reference to a row further down the file fails here.
bool kiResolve(Database& db, const KiValue& v, InstanceHandle& out, std::string& err) {
  const KeyDesc* key = Schema::get().getKey(v.s.c_str());
  KeyStructure ks(*key);
  for (std::size_t i = 0; i < v.items.size(); ++i)
    if (!kiSetKeyField(db, ks, static_cast<int>(i), v.items[i], err)) return false;
  KdbResult r = db.lookup(out, ks);
  if (!r.isOk()) {
    // Plain absence gets the short message; other failures add the database's own error text.
    err = v.text + " names no instance" + (r.value() == kdbNotFound ? std::string() : ": " + kiResultText(r));
    return false;
  }
  return true;
}

// Stores one checked value in an instance, resolving references on the way. Database errors leave
// the switch in r and get the attribute name as prefix below, whereas a failed kiResolve returns
// at once with its own message.
bool kiSetAttr(Database& db, InstanceHandle& h, const Attribute& a, const KiValue& v, std::string& err) {
  KdbKind k = a.getKind();
  KdbResult r;
  std::string what = std::string("attribute ") + a.getName() + ": ";
  switch (k) {
    case KdbKind::SET:
    case KdbKind::LIST:
    case KdbKind::REFARR:
    case KdbKind::REFFIX:
    case KdbKind::ARR:
    case KdbKind::FIXARR: {
      AggregateHandle ag = h.getAggregate(a);
      // Null and an empty list are different values: null marks the aggregate itself as null, "[]"
      // leaves it with no entries added.
      if (v.kind == KiValue::Null) {
        r = ag.setNull();
        break;
      }
      int n = static_cast<int>(v.items.size());
      // These arrays have a variable length, so they are sized before entries are set by index.
      // Sets and lists grow through insert, and fixed arrays already have their size.
      if (k == KdbKind::REFARR || k == KdbKind::ARR) {
        r = ag.setSize(n);
        if (!r.isOk()) break;
      }
      // The test of r stops at the first failed entry, so a later success can't overwrite the
      // error.
      for (int i = 0; i < n && r.isOk(); ++i) {
        const KiValue& it = v.items[i];
        if (k == KdbKind::ARR || k == KdbKind::FIXARR) {
          KdbKind ek = a.getElementKind();
          if (ek == KdbKind::F32 || ek == KdbKind::F64)
            r = ag.setNumber(i, it.kind == KiValue::Real ? it.d : static_cast<double>(it.i));
          else
            r = ag.setNumber(i, it.i);
          continue;
        }
        if (it.kind == KiValue::Null) continue;  // empty slot of a reference array
        InstanceHandle m;
        if (!kiResolve(db, it, m, err)) return false;
        if (k == KdbKind::SET || k == KdbKind::LIST)
          r = ag.insert(m);
        else
          r = ag.set(i, m);
      }
      break;
    }
    default:
      if (v.kind == KiValue::Null) {
        r = h.setNull(a);
      } else if (k == KdbKind::REF) {
        InstanceHandle m;
        if (!kiResolve(db, v, m, err)) return false;
        r = h.setValue(a, m);
      } else if (k == KdbKind::STR) {
        r = h.setValue(a, v.s.c_str());
      } else if (k == KdbKind::F32 || k == KdbKind::F64) {
        r = h.setValue(a, v.kind == KiValue::Real ? v.d : static_cast<double>(v.i));
      } else {
        r = h.setValue(a, v.i);
      }
      break;
  }
  if (!r.isOk()) {
    err = what + kiResultText(r);
    return false;
  }
  return true;
}

// Works in three steps: insert the instance with its primary key, set the remaining attributes on
// the handle, then write them with update(). The row must have passed kiCheckRow.
bool kiStoreRow(Database& db, const KiRow& row, std::string& err) {
  const Entity* e = Schema::get().getEntity(row.entity.c_str());
  const KeyDesc* pk = e->getPrimaryKey();
  InstanceHandle h(*e);
  KdbResult r;
  if (pk) {
    KeyStructure ks(*pk);
    // Key fields are filled in the order of the key, whatever the order of the assignments in the
    // row.
    for (int i = 0; i < pk->getFieldCount(); ++i)
      for (const KiAssign& as : row.assigns)
        if (as.attr == pk->getField(i)->getName() && !kiSetKeyField(db, ks, i, as.value, err)) return false;
    r = db.insert(h, ks);
  } else {
    r = db.insert(h, *e);
  }
  if (!r.isOk()) {
    // This code gets plain words because a repeated key in the data file is an ordinary mistake;
    // other codes show the database's text.
    err = "insert of " + row.entity +
          " failed: " + (r.SQLCode() == -803 ? std::string("an instance with this key exists") : kiResultText(r));
    return false;
  }
  for (const KiAssign& as : row.assigns) {
    // Key attributes were given to the insert, so they are not set a second time. An index of 0 or
    // more means the attribute is part of the key.
    if (pk && pk->getFieldIndex(*e->getAttribute(as.attr.c_str())) >= 0) continue;
    if (!kiSetAttr(db, h, *e->getAttribute(as.attr.c_str()), as.value, err)) return false;
  }
  r = h.update();
  if (!r.isOk()) {
    err = "writing " + row.entity + " failed: " + kiResultText(r);
    return false;
  }
  return true;
}

// Removes the database file and the side files SQLite may keep next to it. Errors go into ec and
// are ignored, since some of these files normally don't exist.
void kiRemoveFile(const std::string& path) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace

// Returns 0 on success, or 1 with error set. Every row is read and checked before the database is
// created, so a mistake found by those checks leaves no file behind. If storing, committing or the
// trial open fails, the new file is removed again.
int kdbinitCreate(const std::string& dbPath, const std::string& dataPath, std::string& error) {
  std::error_code ec;
  // symlink_status doesn't follow links, so even a link that points nowhere counts as existing. A
  // type of none means the check itself failed and gets its own message.
  std::filesystem::file_type ft = std::filesystem::symlink_status(dbPath, ec).type();
  if (ft != std::filesystem::file_type::not_found) {
    error = ft == std::filesystem::file_type::none ? "cannot check " + dbPath + ": " + ec.message()
                                                   : dbPath + " already exists; it is left unchanged";
    return 1;
  }
  // Must come before the rows are checked, because those checks look up entities and keys in the
  // schema.
  if (!Db::schema) Db::SchemaInit();

  std::vector<KiRow> rows;
  if (!kiReadRows(dataPath, rows, error)) return 1;
  for (const KiRow& row : rows) {
    std::string err;
    if (!kiCheckRow(row, err)) {
      error = dataPath + ":" + std::to_string(row.line) + ": " + err;
      return 1;
    }
  }

  // The product version of the release the translator reports, so that its
  // open-time version check reads a version rather than "unknown".
  static const char* const kiProductVersion = "2008 r2";
  Database db;
  KdbResult r = db.create(dbPath.c_str(), kiProductVersion);
  if (!r.isOk()) {
    error = "cannot create " + dbPath + ": " + kiResultText(r);
    return 1;
  }
  std::string err;
  bool ok = true;
  for (const KiRow& row : rows) {
    if (!kiStoreRow(db, row, err)) {
      error = dataPath + ":" + std::to_string(row.line) + ": " + err;
      ok = false;
      break;
    }
  }
  // Made before the commit, so that rows without a control record are never committed.
  if (ok) {
    InstanceHandle control;
    const Entity* ci = Schema::get().getEntity("ControlInfo");
    if (!ci || !db.lookupByAutoId(control, 1, ci).isOk()) {
      error = dataPath + ": the rows make no control record (ControlInfo 1)";
      ok = false;
    }
  }
  if (ok) {
    r = db.commit();
    if (!r.isOk()) {
      error = "cannot commit " + dbPath + ": " + kiResultText(r);
      ok = false;
    }
  }
  // Closed on success and failure alike, before the file is opened again or removed.
  db.close();
  if (ok) {
    // The new file opens as every run opens it, with its checks: rows that leave a field their
    // records need without a value make a database no run could read.
    // The open's own error message names what is wrong (table, row and field).
    static std::string openError;
    // The string is static so that the lambda below can reach it without a capture; it therefore
    // still holds the text of an earlier call and must be emptied.
    openError.clear();
    const KdbMessageCallback previous = KdbSession::messageCallback();
    KdbSession::registerMessageCallback([](const char* text, int type) {
      // Keeps the first error only, so later messages don't replace it.
      if (type == kdbMsgError && openError.empty()) openError = text;
    });
    Database check;
    r = check.open(dbPath.c_str(), kdbModeReadOnly);
    check.close();
    // Puts back the callback that was active before, so messages after the trial open go where
    // they went earlier.
    KdbSession::registerMessageCallback(previous);
    if (!r.isOk()) {
      error = dataPath +
              ": the rows make a database that does not open: " + (openError.empty() ? kiResultText(r) : openError);
      ok = false;
    }
  }
  if (!ok) kiRemoveFile(dbPath);
  return ok ? 0 : 1;
}

// Returns 0 on success or after help, 1 if the creation failed and 2 for wrong usage. Help ends
// the run at once, even if a database name was given before it.
int kdbinitMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
  const char* usage = "usage: kdbinit [-data <data file>] <new database>\n";
  std::string data = kdbinitDefaultDataFile();
  std::string dbPath;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-data") {
      if (i + 1 >= argc) {
        err << "kdbinit: -data needs a file name\n" << usage;
        return 2;
      }
      // Takes the next argument as it is, even if it starts with '-', and skips it in the loop. A
      // repeated -data replaces the earlier name.
      data = argv[++i];
    } else if (a == "-h" || a == "-help" || a == "--help") {
      out << usage;
      return 0;
    } else if (!a.empty() && a[0] == '-') {
      err << "kdbinit: unknown option " << a << "\n" << usage;
      return 2;
    } else if (dbPath.empty()) {
      dbPath = a;
    } else {
      err << "kdbinit: one database at a time\n" << usage;
      return 2;
    }
  }
  if (dbPath.empty()) {
    err << usage;
    return 2;
  }
  std::string e;
  if (kdbinitCreate(dbPath, data, e) != 0) {
    err << "kdbinit: " << e << "\n";
    return 1;
  }
  out << "kdbinit: created " << dbPath << "\n";
  return 0;
}
