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
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_TShape.hxx>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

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

// The sections of the B-rep text that declare how many entries follow them.
const char* const kBrepSections[] = {"Locations", "Curve2ds",       "Curves", "Polygon3D", "PolygonOnTriangulations",
                                     "Surfaces",  "Triangulations", "TShapes"};

// Whether the B-rep text looks like one the library wrote: its first line names the topology
// format, and every section's declared entry count is at most the number of words after it
// (each entry takes at least one), so that no count asks for more than the file holds.
bool brepWellFormed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos || text.compare(first, 18, "CASCADE Topology V") != 0) return false;
  std::istringstream in(text);
  std::size_t total = 0;
  std::string word;
  bool counted = false;
  std::size_t sectionAt = 0;
  std::vector<std::pair<std::size_t, long long>> sections;  // word index of a section, its count
  while (in >> word) {
    if (counted) {
      // The count of the section just named.
      counted = false;
      char* end = nullptr;
      errno = 0;
      const long long declared = std::strtoll(word.c_str(), &end, 10);
      if (errno != 0 || *end != '\0' || declared < 0) return false;
      sections.emplace_back(sectionAt, declared);
    }
    for (const char* name : kBrepSections)
      if (word == name) {
        counted = true;
        sectionAt = total;
      }
    ++total;
  }
  if (counted) return false;
  for (const auto& [at, count] : sections)
    if (count > static_cast<long long>(total - at)) return false;
  if (sections.empty()) return false;
  // The entries of the geometry sections start their lines with their kind: a Bezier or B-spline
  // curve (6, 7) or surface (8, 9) declares its degrees and pole and knot counts there, none of
  // which can exceed the words of the text.
  std::istringstream lines(text);
  std::string line, section;
  const auto most = static_cast<long long>(total);
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first)) continue;
    if (std::find(std::begin(kBrepSections), std::end(kBrepSections), first) != std::end(kBrepSections)) {
      section = first;
      continue;
    }
    const bool curves = section == "Curves" || section == "Curve2ds";
    if (!curves && section != "Surfaces") continue;
    std::vector<long long> n;
    for (long long v; n.size() < 10 && fields >> v;) n.push_back(v);
    const auto within = [most](long long a, long long b) { return a >= 0 && b >= 0 && (a + 1) * (b + 1) <= most; };
    if (curves && first == "6" && n.size() >= 2 && !within(n[1], 0)) return false;
    if (curves && first == "7" && n.size() >= 5 && (!within(n[2], 0) || !within(n[3], 0) || !within(n[4], 0)))
      return false;
    if (!curves && first == "8" && n.size() >= 4 && !within(n[2], n[3])) return false;
    if (!curves && first == "9" && n.size() >= 10 &&
        (!within(n[4], n[5]) || !within(n[6], n[7]) || !within(n[8], n[9])))
      return false;
  }
  return true;
}

// Bound of the work the library's reader and the topology walks may do for a text: list
// operations on locations, and paths from the root to every sub-shape, at least the first, else
// the second times the text's size.
constexpr long long kBrepLeastWork = 1LL << 20;
constexpr long long kBrepWorkPerByte = 16;

long long brepWorkBound(std::size_t bytes) {
  return std::max(kBrepLeastWork, kBrepWorkPerByte * static_cast<long long>(bytes));
}

// Whether the locations of the B-rep text are built within the bound. A location is a matrix
// (kind 1, one item) or a product of earlier locations raised to powers (kind 2: pairs of an
// index and a power, ended by 0). A product's items are those of its factors, so lengths can
// double at each entry; and raising a product of several items to the power p takes about p * p
// / 2 times its length in list operations. False when the section cannot be read so or its work
// passes the bound.
bool brepLocationsWithin(const std::string& text, long long bound) {
  const std::size_t at = text.find("\nLocations ");
  if (at == std::string::npos) return true;
  std::istringstream in(text.substr(at + 1));
  std::string word;
  long long count = 0;
  if (!(in >> word >> count) || count < 0) return false;
  std::vector<long long> length;  // items of each location read so far
  long long work = 0;
  const auto add = [bound](long long a, long long b) { return std::min(bound + 1, a + b); };
  const auto mul = [bound](long long a, long long b) {
    return (a != 0 && b > (bound + 1) / a) ? bound + 1 : std::min(bound + 1, a * b);
  };
  for (long long i = 0; i < count; ++i) {
    int kind = 0;
    if (!(in >> kind)) return false;
    if (kind == 1) {
      double m = 0;
      for (int k = 0; k < 12; ++k)
        if (!(in >> m)) return false;
      length.push_back(1);
      continue;
    }
    if (kind != 2) return false;
    long long items = 0;
    for (;;) {
      long long index = 0, power = 0;
      if (!(in >> index)) return false;
      if (index == 0) break;
      if (!(in >> power) || index < 0 || index > static_cast<long long>(length.size())) return false;
      const long long factor = length[static_cast<std::size_t>(index - 1)];
      const long long p = power < 0 ? -power : power;
      if (factor > 1 && p > 1) {
        work = add(work, mul(mul(p, p), factor) / 2);
        work = add(work, mul(p, factor));
        items = add(items, mul(p, factor));
      } else if (factor > 0 && p > 0) {
        work = add(work, 1);
        items = add(items, factor);
      }
      work = add(work, items);
      if (work > bound) return false;
    }
    length.push_back(items);
  }
  return true;
}

// Paths from the shape to each of its sub-shapes, as a walk of the topology meets them (each
// shared sub-shape once per path to it), counted over the distinct shapes, up to the bound plus
// one. A text of a few kilobytes can nest compounds that hold their predecessor twice, whose
// paths double at each level.
long long brepPaths(const TopoDS_Shape& root, long long bound) {
  std::unordered_map<const TopoDS_TShape*, long long> paths;
  std::vector<std::pair<TopoDS_Shape, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [shape, expanded] = stack.back();
    stack.pop_back();
    const TopoDS_TShape* key = shape.TShape().get();
    if (!key || (!expanded && paths.count(key))) continue;
    if (!expanded) {
      stack.emplace_back(shape, true);
      for (TopoDS_Iterator it(shape, false, false); it.More(); it.Next())
        if (!paths.count(it.Value().TShape().get())) stack.emplace_back(it.Value(), false);
      continue;
    }
    long long n = 1;
    for (TopoDS_Iterator it(shape, false, false); it.More() && n <= bound; it.Next()) {
      const auto found = paths.find(it.Value().TShape().get());
      n = std::min(bound + 1, n + (found == paths.end() ? 1 : found->second));
    }
    paths[key] = n;
  }
  const auto found = paths.find(root.TShape().get());
  return found == paths.end() ? 0 : found->second;
}

}  // namespace

bool sk::brepRead(const std::string& text, std::size_t parts, std::vector<TopoDS_Shape>& bodies) {
  bodies.clear();
  try {
    TopoDS_Shape shape;
    std::istringstream brep(text);
    // The library's reader goes on through an entry without looking at the stream: after a read
    // that fails (a word that is no number, the text's end) it would ask again for the entry's
    // next item forever. The first failed read throws instead, ending the read.
    brep.exceptions(std::ios::failbit | std::ios::badbit);
    BRep_Builder b;
    BRepTools::Read(shape, brep, b);
    brep.exceptions(std::ios::goodbit);
    brep.clear();
    brep >> std::ws;
    if (brep.peek() != std::char_traits<char>::eof()) return false;
    if (shape.IsNull() || !TopExp_Explorer(shape, TopAbs_VERTEX).More()) return false;
    if (parts == 1) {
      bodies.push_back(shape);
    } else {
      for (TopoDS_Iterator it(shape); it.More(); it.Next()) bodies.push_back(it.Value());
      if (bodies.size() != parts) return false;
    }
    for (const TopoDS_Shape& body : bodies)
      if (body.IsNull() || !TopExp_Explorer(body, TopAbs_VERTEX).More()) return false;
    // The session walks each body's topology once per sub-shape kind.
    if (brepPaths(shape, brepWorkBound(text.size())) > brepWorkBound(text.size())) return false;
    return true;
  } catch (const Standard_Failure&) {
  } catch (const std::exception&) {
  }
  bodies.clear();
  return false;
}

namespace {

// Bounds of the trial read: processor seconds (a few, and one more per megabyte of text, at most
// a minute), seconds on the clock (twice those and a few), and memory beyond the process's own
// (at least the first, else the second times the text's size).
constexpr long long kBrepTrialLeastCpuSeconds = 4;
constexpr long long kBrepTrialBytesPerCpuSecond = 1LL << 20;
constexpr long long kBrepTrialMostCpuSeconds = 60;
constexpr long long kBrepTrialLeastBytes = 1LL << 30;
constexpr long long kBrepTrialBytesPerByte = 256;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBrepTrialLimitsMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBrepTrialLimitsMemory = false;
#else
constexpr bool kBrepTrialLimitsMemory = true;
#endif
#else
constexpr bool kBrepTrialLimitsMemory = true;
#endif

// The B-rep text read first in a child process bounded in time and memory: a text on which the
// library's reader crashes, raises a signal, takes all memory or never ends fails there, and the
// process itself never reads it. True when the child read it whole (or no child could be made,
// the process then reading it under its own handlers).
bool brepTrialRead(const std::string& text, std::size_t parts) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return true;
  if (pid == 0) {
    // A fault ends the child, whatever handlers the process installed.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) std::signal(sig, SIG_DFL);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    const long long seconds =
        std::min(kBrepTrialMostCpuSeconds,
                 kBrepTrialLeastCpuSeconds + static_cast<long long>(text.size()) / kBrepTrialBytesPerCpuSecond);
    const rlimit cpu{static_cast<rlim_t>(seconds), static_cast<rlim_t>(seconds)};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::alarm(static_cast<unsigned>(2 * seconds + 5));
    if (kBrepTrialLimitsMemory) {
      long long pages = 0;
      if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld", &pages) != 1) pages = 0;
        std::fclose(f);
      }
      const long long extra =
          std::max(kBrepTrialLeastBytes, kBrepTrialBytesPerByte * static_cast<long long>(text.size()));
      const auto limit = static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + extra);
      const rlimit as{limit, limit};
      ::setrlimit(RLIMIT_AS, &as);
    }
    std::vector<TopoDS_Shape> bodies;
    bool ok = false;
    try {
      ok = brepRead(text, parts, bodies);
    } catch (...) {
    }
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
  // The B-rep text is checked before the library reads it: its declared counts against its size,
  // the work of building its locations against the bound, then a trial read bounded in time and
  // memory away from the session.
  const std::string text = data.substr(0, at);
  if (n > text.size() || !brepWellFormed(text) || !brepLocationsWithin(text, brepWorkBound(text.size())) ||
      !brepTrialRead(text, n))
    return fail(SK_ERR_FILE_CORRUPT);
  std::vector<TopoDS_Shape> bodies;
  if (!brepRead(text, n, bodies)) return fail(SK_ERR_FILE_CORRUPT);
  // Receive into a mark so that a bad trailer leaves the session as it was.
  const State before = session().st;
  std::vector<int> tags;
  try {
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
  } catch (const Standard_Failure&) {
    session().st = before;
    return fail(SK_ERR_FILE_CORRUPT);
  } catch (const std::exception&) {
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
