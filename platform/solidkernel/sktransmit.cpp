// Transmit files: the bodies of parts in the modelling library's B-rep text,
// then a trailer with the part count, the byte length of the B-rep text and
// the attributes of every part's entities, named by their place in the part.
//
//   <B-rep text of the body, or of a compound of the bodies>
//   @solidkernel-part 1 <parts> <B-rep bytes>
//   attdef <name length> <name> <fields> <type>...
//   attrib <part> <place> <definition name length> <name>
//   i <n> <values>  |  d <n> <values>  |  s <length> <text>     (one line a field)
//   @end
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <limits>
#include <sstream>

#include "platform/solidkernel/skimpl.h"

using namespace sk;

namespace {

const char kTrailer[] = "\n@solidkernel-part 1 ";

std::string transmitPath(const char* key) {
  std::string path = key;
  if (path.rfind(".\\", 0) == 0) path = "./" + path.substr(2);
  const std::string ext = ".xmt_txt";
  if (path.size() < ext.size() || path.compare(path.size() - ext.size(), ext.size(), ext) != 0) path += ext;
  return path;
}

void writeText(std::ostream& out, const std::string& s) { out << s.size() << ' ' << s; }

bool readText(std::istream& in, std::string& s) {
  std::size_t n = 0;
  if (!(in >> n) || n > (1u << 24) || in.get() != ' ') return false;
  s.resize(n);
  return static_cast<bool>(in.read(s.data(), static_cast<std::streamsize>(n)));
}

// The attributes of one part, as trailer lines.
void writeAttribs(std::ostream& out, int partIndex, int body, std::vector<int>& attdefs) {
  const std::vector<int> tags = partTags(body);
  for (std::size_t place = 0; place < tags.size(); ++place) {
    for (int a : find(tags[place])->attribs) {
      const Entity& at = *find(a);
      const Entity& def = *find(at.attdef);
      if (std::find(attdefs.begin(), attdefs.end(), at.attdef) == attdefs.end()) {
        attdefs.push_back(at.attdef);
        out << "attdef ";
        writeText(out, def.name);
        out << ' ' << def.fieldTypes.size();
        for (int t : def.fieldTypes) out << ' ' << t;
        out << '\n';
      }
      out << "attrib " << partIndex << ' ' << place << ' ';
      writeText(out, def.name);
      out << '\n';
      for (const Field& f : at.fields) {
        if (f.type == SK_FIELD_INT) {
          out << "i " << f.ints.size();
          for (int v : f.ints) out << ' ' << v;
        } else if (f.type == SK_FIELD_DOUBLE) {
          out << "d " << f.doubles.size();
          for (double v : f.doubles) out << ' ' << v;
        } else {
          out << "s ";
          writeText(out, f.text);
        }
        out << '\n';
      }
    }
  }
}

// Reads the trailer's attributes onto the received bodies; false when it is
// not well formed.
bool readAttribs(std::istream& in, const std::vector<int>& bodies) {
  std::vector<std::vector<int>> tags;
  for (int b : bodies) tags.push_back(partTags(b));
  std::string word;
  while (in >> word) {
    if (word == "@end") return true;
    std::string name;
    if (word == "attdef") {
      std::size_t n = 0;
      if (!readText(in, name) || !(in >> n) || n > 4096) return false;
      std::vector<int> types(n);
      for (int& t : types)
        if (!(in >> t)) return false;
      int def = 0;
      if (PK_ATTDEF_find(name.c_str(), &def)) return false;
      if (def) {
        if (find(def)->fieldTypes != types) return false;
      } else if (PK_ATTDEF_create(name.c_str(), static_cast<int>(n), types.data(), &def)) {
        return false;
      }
    } else if (word == "attrib") {
      std::size_t part = 0, place = 0;
      if (!(in >> part >> place) || !readText(in, name)) return false;
      if (part >= tags.size() || place >= tags[part].size()) return false;
      int def = 0, attrib = 0;
      if (PK_ATTDEF_find(name.c_str(), &def) || !def) return false;
      if (PK_ATTRIB_create_empty(tags[part][place], def, &attrib)) return false;
      const std::vector<int> types = find(def)->fieldTypes;
      for (std::size_t k = 0; k < types.size(); ++k) {
        std::string kind;
        std::size_t n = 0;
        if (!(in >> kind)) return false;
        const int field = static_cast<int>(k);
        if (kind == "i" && types[k] == SK_FIELD_INT) {
          if (!(in >> n) || n > (1u << 24)) return false;
          std::vector<int> v(n);
          for (int& x : v)
            if (!(in >> x)) return false;
          if (PK_ATTRIB_set_ints(attrib, field, static_cast<int>(n), v.data())) return false;
        } else if (kind == "d" && types[k] == SK_FIELD_DOUBLE) {
          if (!(in >> n) || n > (1u << 24)) return false;
          std::vector<double> v(n);
          for (double& x : v)
            if (!(in >> x)) return false;
          if (PK_ATTRIB_set_doubles(attrib, field, static_cast<int>(n), v.data())) return false;
        } else if (kind == "s" && types[k] == SK_FIELD_STRING) {
          std::string text;
          if (!readText(in, text) || PK_ATTRIB_set_string(attrib, field, text.c_str())) return false;
        } else {
          return false;
        }
      }
    } else {
      return false;
    }
  }
  return false;  // no end line: the file was cut short
}

}  // namespace

int PK_PART_transmit(int nParts, const int* parts, const char* key) {
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  if (nParts < 1 || !parts || !key || !*key) return fail(SK_ERR_BAD_ARGUMENT);
  for (int i = 0; i < nParts; ++i) {
    Entity* e = nullptr;
    if (int rc = get(parts[i], SK_CLASS_BODY, e)) return rc;
  }
  TopoDS_Shape shape;
  if (nParts == 1) {
    shape = find(parts[0])->shape;
  } else {
    TopoDS_Compound c;
    BRep_Builder b;
    b.MakeCompound(c);
    for (int i = 0; i < nParts; ++i) b.Add(c, find(parts[i])->shape);
    shape = c;
  }
  std::ostringstream brep;
  try {
    BRepTools::Write(shape, brep);
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_FILE_WRITE);
  }
  const std::string text = brep.str();
  std::ostringstream trailer;
  trailer << std::setprecision(std::numeric_limits<double>::max_digits10);
  trailer << kTrailer << nParts << ' ' << text.size() << '\n';
  std::vector<int> attdefs;
  for (int i = 0; i < nParts; ++i) writeAttribs(trailer, i, parts[i], attdefs);
  trailer << "@end\n";
  const std::string path = transmitPath(key);
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text << trailer.str();
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return fail(SK_ERR_FILE_WRITE);
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return fail(SK_ERR_FILE_WRITE);
  }
  return SK_ERR_NONE;
}

int PK_PART_receive(const char* key, int* nParts, int** parts) {
  if (!session().started) return fail(SK_ERR_NOT_STARTED);
  if (!key || !*key || !nParts) return fail(SK_ERR_BAD_ARGUMENT);
  std::ifstream in(transmitPath(key), std::ios::binary);
  if (!in) return fail(SK_ERR_FILE_NOT_FOUND);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string data = all.str();
  const std::size_t at = data.rfind(kTrailer);
  if (at == std::string::npos) return fail(SK_ERR_FILE_CORRUPT);
  std::istringstream trailer(data.substr(at + sizeof(kTrailer) - 1));
  std::size_t n = 0, brepBytes = 0;
  if (!(trailer >> n >> brepBytes) || n < 1 || brepBytes != at) return fail(SK_ERR_FILE_CORRUPT);
  TopoDS_Shape shape;
  try {
    std::istringstream brep(data.substr(0, at));
    BRep_Builder b;
    BRepTools::Read(shape, brep, b);
  } catch (const Standard_Failure&) {
    return fail(SK_ERR_FILE_CORRUPT);
  }
  if (shape.IsNull()) return fail(SK_ERR_FILE_CORRUPT);
  std::vector<TopoDS_Shape> bodies;
  if (n == 1) {
    bodies.push_back(shape);
  } else {
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) bodies.push_back(it.Value());
    if (bodies.size() != n) return fail(SK_ERR_FILE_CORRUPT);
  }
  // Receive into a mark so that a bad trailer leaves the session as it was.
  const State before = session().st;
  std::vector<int> tags;
  for (const TopoDS_Shape& s : bodies) {
    int body = 0;
    if (int rc = registerBody(s, &body)) {
      session().st = before;
      return rc;
    }
    tags.push_back(body);
  }
  if (!readAttribs(trailer, tags)) {
    session().st = before;
    return fail(SK_ERR_FILE_CORRUPT);
  }
  return handOut(tags, nParts, parts);
}

void GETMOD(const int* keyLength, const char* key, int* partList, int* ifail) {
  int rc = SK_ERR_NONE;
  if (!keyLength || !key || !partList || *keyLength < 1) rc = fail(SK_ERR_BAD_ARGUMENT);
  int n = 0;
  int* parts = nullptr;
  if (!rc) rc = PK_PART_receive(std::string(key, static_cast<std::size_t>(*keyLength)).c_str(), &n, &parts);
  if (!rc) {
    *partList = newEntity(SK_CLASS_LIST);
    find(*partList)->listType = SK_LIST_TAG;
    find(*partList)->ints.assign(parts, parts + n);
    PK_MEMORY_free(parts);
  }
  if (ifail) *ifail = rc;
}
