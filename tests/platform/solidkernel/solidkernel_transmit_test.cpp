// Transmit files, attributes and marks: parts written with their attributes
// come back in a new session answering every query alike; bad files give
// error codes; a roll-back to a mark brings back the parts, tags and
// attributes of the mark.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include <vector>

#include "platform/solidkernel/skimpl.h"
#include "tests/platform/solidkernel/solidkernel_fixture.h"

namespace sktest {
namespace {

using KernelTransmit = Session;

std::string scratch(const std::string& name) {
  return ::testing::TempDir() + "sk_" + std::to_string(getpid()) + "_" + name;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A value to 10 significant digits; the B-rep text keeps reals to about 15,
// so values near 0 only agree to the rounding of the others.
std::string num(double x) {
  if (std::fabs(x) < 1e-9) return "0";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", x);
  return buf;
}

// Everything the queries say about a part, with tags as offsets from the body's.
std::string describe(int body) {
  std::ostringstream d;
  auto rel = [&](int tag) { return tag ? tag - body : -1; };
  double amount = 0, cog[3], inertia[9];
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.0, &amount, nullptr, cog, inertia, nullptr), 0);
  d << "volume " << num(amount) << " cog " << num(cog[0]) << ' ' << num(cog[1]) << ' ' << num(cog[2]) << '\n';
  for (int f : faces(body)) {
    int surf = 0, orient = 0, cls = 0;
    double box[4];
    PK_FACE_ask_oriented_surf(f, &surf, &orient);
    PK_ENTITY_ask_class(surf, &cls);
    PK_FACE_find_uvbox(f, box);
    double p[12];  // position, d/du, d/dv, d2/dudv
    PK_SURF_eval(surf, 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]), 1, 1, p);
    d << "face " << rel(f) << " surf " << rel(surf) << ' ' << cls << ' ' << orient << " box " << num(box[0]) << ' '
      << num(box[1]) << ' ' << num(box[2]) << ' ' << num(box[3]) << " mid " << num(p[0]) << ' ' << num(p[1]) << ' '
      << num(p[2]) << " du " << num(p[3]) << ' ' << num(p[4]) << ' ' << num(p[5]) << '\n';
    for (int l : loops(f)) {
      d << " loop " << rel(l) << ':';
      for (int fin : fins(l)) {
        int positive = 0;
        PK_FIN_is_positive(fin, &positive);
        d << ' ' << rel(fin) << '/' << rel(finEdge(fin)) << (positive ? '+' : '-');
      }
      d << '\n';
    }
  }
  for (int v : vertices(body)) {
    const std::vector<double> p = vertexPoint(v);
    d << "vertex " << rel(v) << ' ' << num(p[0]) << ' ' << num(p[1]) << ' ' << num(p[2]) << '\n';
  }
  // Attributes of every entity of the part.
  const char* names[] = {"TEST/NAME", "TEST/DENSITY"};
  for (const char* name : names) {
    int def = 0;
    PK_ATTDEF_find(name, &def);
    if (!def) continue;
    const std::vector<int> all = [&] {
      std::vector<int> tags{body};
      for (int f : faces(body)) tags.push_back(f);
      for (int e : connected(body, SK_CLASS_EDGE)) tags.push_back(e);
      return tags;
    }();
    for (int t : all) {
      int a = 0;
      PK_ENTITY_ask_first_attrib(t, def, &a);
      if (!a) continue;
      d << "attrib " << name << " on " << rel(t) << ':';
      int n = 0;
      int* ints = nullptr;
      double* dbl = nullptr;
      char* text = nullptr;
      if (PK_ATTRIB_ask_string(a, 0, &text) == 0) {
        d << " s=" << text;
        PK_MEMORY_free(text);
      }
      if (PK_ATTRIB_ask_ints(a, 1, &n, &ints) == 0) {
        for (int k = 0; k < n; ++k) d << " i=" << ints[k];
        PK_MEMORY_free(ints);
      }
      if (PK_ATTRIB_ask_doubles(a, 0, &n, &dbl) == 0) {
        for (int k = 0; k < n; ++k) d << " d=" << std::hexfloat << dbl[k] << std::defaultfloat;
        PK_MEMORY_free(dbl);
      }
      d << '\n';
    }
  }
  return d.str();
}

// Definitions: a name with a layer, a density.
void defineAttributes(int& nameDef, int& densityDef) {
  const int nameFields[] = {SK_FIELD_STRING, SK_FIELD_INT};
  const int densityFields[] = {SK_FIELD_DOUBLE};
  ASSERT_EQ(PK_ATTDEF_create("TEST/NAME", 2, nameFields, &nameDef), 0);
  ASSERT_EQ(PK_ATTDEF_create("TEST/DENSITY", 1, densityFields, &densityDef), 0);
}

void restart() {
  int ifail = -1;
  STOMOD(&ifail);
  ASSERT_EQ(ifail, 0);
  const int journal = 0, len = 6;
  STAMOD(&journal, "KORVIN", &len, &ifail);
  ASSERT_EQ(ifail, 0);
}

TEST_F(KernelTransmit, PartsWithAttributesComeBackAlikeInANewSession) {
  int nameDef = 0, densityDef = 0;
  defineAttributes(nameDef, densityDef);
  const int cut = makePart(Shape::BlockMinusCylinder);
  const int tube = makePart(Shape::RevolvedProfile);
  int a = 0;
  ASSERT_EQ(PK_ATTRIB_create_empty(cut, nameDef, &a), 0);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 0, "bracket with a bore"), 0);
  const int layer[] = {7, -1};
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 1, 2, layer), 0);
  const int face = faces(cut)[3];
  ASSERT_EQ(PK_ATTRIB_create_empty(face, densityDef, &a), 0);
  const double rho[] = {7.85e-9, 1.0 / 3.0};
  ASSERT_EQ(PK_ATTRIB_set_doubles(a, 0, 2, rho), 0);
  const int edge = connected(tube, SK_CLASS_EDGE)[1];
  ASSERT_EQ(PK_ATTRIB_create_empty(edge, nameDef, &a), 0);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 0, "line 1\nline 2 with  spaces"), 0);
  EXPECT_EQ(PK_ATTRIB_set_doubles(a, 0, 2, rho), SK_ERR_FIELD_TYPE);

  const std::string cutBefore = describe(cut), tubeBefore = describe(tube);
  const std::string key = scratch("two-parts");
  const int parts[] = {cut, tube};
  ASSERT_EQ(PK_PART_transmit(2, parts, key.c_str()), 0);
  restart();

  int n = 0;
  int* got = nullptr;
  ASSERT_EQ(PK_PART_receive((key + ".xmt_txt").c_str(), &n, &got), 0);
  const std::vector<int> back = take(n, got);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(describe(back[0]), cutBefore);
  EXPECT_EQ(describe(back[1]), tubeBefore);
  EXPECT_NE(cutBefore.find("bracket with a bore"), std::string::npos);
  EXPECT_NE(tubeBefore.find("line 2 with  spaces"), std::string::npos);

  // The older interface receives by key length and key, into a list of parts.
  const int len = static_cast<int>(key.size());
  int list = 0, ifail = -1;
  GETMOD(&len, key.c_str(), &list, &ifail);
  ASSERT_EQ(ifail, 0);
  double count = 0;
  OUTLEN(&list, &count, &ifail);
  EXPECT_EQ(count, 2.0);
  std::remove((key + ".xmt_txt").c_str());
}

TEST_F(KernelTransmit, MissingTruncatedOrForeignFilesGiveErrorCodes) {
  const int body = makePart(Shape::FilletedBlock);
  int def = 0;
  const int types[] = {SK_FIELD_INT};
  ASSERT_EQ(PK_ATTDEF_create("TEST/LAYER", 1, types, &def), 0);
  int a = 0;
  ASSERT_EQ(PK_ATTRIB_create_empty(body, def, &a), 0);
  const int layer = 3;
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 0, 1, &layer), 0);
  const std::string key = scratch("filleted"), path = key + ".xmt_txt";
  ASSERT_EQ(PK_PART_transmit(1, &body, key.c_str()), 0);
  const std::string whole = readFile(path);
  ASSERT_GT(whole.size(), 100u);
  int n = 0;
  int* got = nullptr;
  EXPECT_EQ(PK_PART_receive(scratch("no-such-part").c_str(), &n, &got), SK_ERR_FILE_NOT_FOUND);
  const std::size_t cuts[] = {0, 10, whole.size() / 2, whole.size() - 40, whole.size() - 6};
  for (std::size_t cut : cuts) {
    writeFile(path, whole.substr(0, cut));
    EXPECT_EQ(PK_PART_receive(key.c_str(), &n, &got), SK_ERR_FILE_CORRUPT) << "cut at " << cut;
  }
  writeFile(path, "GNODE   1 0.0 0.0 0.0\nnot a part at all\n");
  EXPECT_EQ(PK_PART_receive(key.c_str(), &n, &got), SK_ERR_FILE_CORRUPT);
  // A trailer that names a byte length other than the B-rep's.
  std::string wrongLength = whole;
  const std::size_t at = wrongLength.rfind("@solidkernel-part 1 1 ");
  ASSERT_NE(at, std::string::npos);
  wrongLength.insert(at + 22, "9");
  writeFile(path, wrongLength);
  EXPECT_EQ(PK_PART_receive(key.c_str(), &n, &got), SK_ERR_FILE_CORRUPT);
  // A failed receive leaves no part behind; the whole file still comes back.
  writeFile(path, whole);
  ASSERT_EQ(PK_PART_receive(key.c_str(), &n, &got), 0);
  const std::vector<int> back = take(n, got);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(describe(back[0]), describe(body));
  int b = 0;
  EXPECT_EQ(PK_FACE_ask_body(back[0] + 1, &b), SK_ERR_WRONG_CLASS);  // its first tag after the body is a region
  std::remove(path.c_str());
}

// The B-rep text of a transmit file with its trailer's byte count made to match.
std::string withBrep(const std::string& brep) {
  return brep + "\n@solidkernel-part 1 1 " + std::to_string(brep.size()) + "\n@end\n";
}

// Writes the whole B-rep text back as the transmit file at `path` (named `key`) and checks that
// it reads as one body described as `body` is; the file is removed.
void expectWholeFileReadsAs(const std::string& key, const std::string& path, const std::string& brep, int body) {
  writeFile(path, withBrep(brep));
  int n = 0;
  int* got = nullptr;
  ASSERT_EQ(PK_PART_receive(key.c_str(), &n, &got), 0);
  const std::vector<int> back = take(n, got);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(describe(back[0]), describe(body));
  std::remove(path.c_str());
}

// Damaged B-rep texts with consistent trailers: counts beyond the file, a text cut inside, no
// shape, a B-spline declaring 4e8 poles: each is the corrupt-file status, quickly and without
// the memory it declares; the session is left as it was and the whole file still reads.
TEST_F(KernelTransmit, DamagedBrepTextsAreCorruptFiles) {
  const int body = makePart(Shape::FilletedBlock);
  const std::string key = scratch("damaged"), path = key + ".xmt_txt";
  ASSERT_EQ(PK_PART_transmit(1, &body, key.c_str()), 0);
  const std::string whole = readFile(path);
  const std::size_t end = whole.rfind("\n@solidkernel-part 1 ");
  ASSERT_NE(end, std::string::npos);
  const std::string brep = whole.substr(0, end);
  const std::size_t curves = brep.find("\nCurves ");
  const std::size_t shapes = brep.find("\nTShapes ");
  ASSERT_NE(curves, std::string::npos);
  ASSERT_NE(shapes, std::string::npos);
  auto replaceCount = [&](std::size_t at, const std::string& name, const std::string& count) {
    std::string b = brep;
    const std::size_t from = at + 1 + name.size() + 1, to = b.find('\n', from);
    return b.replace(from, to - from, count);
  };
  // A B-spline curve of degree 3 declaring 4e8 poles and two knots, as the first curve.
  std::string manyPoles = replaceCount(curves, "Curves", "1");
  {
    const std::size_t first = manyPoles.find('\n', curves + 1) + 1;
    manyPoles.insert(first, "7 0 0 3 400000000 2 0 0 0 1 0 0 0 1 4 1 4\n");
  }
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"curve count beyond the file", replaceCount(curves, "Curves", "400000000")},
      {"shape count beyond the file", replaceCount(shapes, "TShapes", "99999999")},
      {"negative count", replaceCount(curves, "Curves", "-3")},
      {"cut inside the shapes", brep.substr(0, shapes + (brep.size() - shapes) / 2)},
      {"cut after the curves", brep.substr(0, curves + 40)},
      {"no topology header", brep.substr(brep.find("Locations"))},
      {"no shape", brep.substr(0, shapes) + "\nTShapes 0\n\n*\n"},
      {"4e8 poles", manyPoles},
      {"a B-spline surface of 1e5 x 1e5 poles",
       replaceCount(brep.find("\nSurfaces "), "Surfaces", "1")
           .insert(brep.find('\n', brep.find("\nSurfaces ") + 1) + 1,
                   "9 0 0 0 0 3 3 100000 100000 2 2 0 0 0 1 0 0 0 1 4 1 4 0 4 1 4\n")},
  };
  int mark = 0;
  ASSERT_EQ(PK_MARK_create(&mark), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, withBrep(c.text));
    int n = -1;
    int* got = nullptr;
    EXPECT_EQ(PK_PART_receive(key.c_str(), &n, &got), SK_ERR_FILE_CORRUPT);
    EXPECT_EQ(got, nullptr);
  }
  // Nothing was received: the body is the session's only part, and the whole file reads.
  int b = 0;
  EXPECT_EQ(PK_FACE_ask_body(faces(body)[0], &b), 0);
  EXPECT_EQ(b, body);
  expectWholeFileReadsAs(key, path, brep, body);
}

// The B-rep text with the k-th word (from 0) of the line that starts at `line` replaced.
std::string withWord(const std::string& brep, std::size_t line, int k, const std::string& by) {
  std::size_t at = line;
  for (int i = 0; i <= k; ++i) {
    at = brep.find_first_not_of(' ', at);
    if (i < k) at = brep.find(' ', at);
  }
  std::string b = brep;
  return b.replace(at, brep.find_first_of(" \n", at) - at, by);
}

// Texts on which a read inside an edge's entry fails: a word that is no number where the
// library's reader wants an index (of a curve, of a location, as the transmit fuzz target found
// them), or the text's end inside the edge's list of curves. The reader asks for the entry's
// next item after every failed read; in this process (no trial read) each text is refused at
// once, and the whole text still reads.
TEST_F(KernelTransmit, ReadsThatFailInsideAnEntryEndTheRead) {
  const int body = makePart(Shape::Cylinder);
  const std::string key = scratch("entry"), path = key + ".xmt_txt";
  ASSERT_EQ(PK_PART_transmit(1, &body, key.c_str()), 0);
  const std::string whole = readFile(path);
  const std::string brep = whole.substr(0, whole.rfind("\n@solidkernel-part 1 "));
  // The first edge: its tolerance line, then one line for each curve, the first a 3D curve
  // ("1 <curve> <location> <first> <last>").
  const std::size_t edge = brep.find("\nEd\n");
  ASSERT_NE(edge, std::string::npos);
  const std::size_t curvesAt = brep.find('\n', edge + 4) + 1;
  ASSERT_EQ(brep.compare(curvesAt, 2, "1 "), 0);
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a curve index that is no number", withWord(brep, curvesAt, 1, "@2")},
      {"a location index of bytes that are no text", withWord(brep, curvesAt, 2, "\xe0\xc3")},
      {"the end inside the edge's curves", brep.substr(0, brep.find('\n', curvesAt) + 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.text, brep);
    std::vector<TopoDS_Shape> bodies;
    EXPECT_FALSE(sk::brepRead(c.text, 1, bodies));
    writeFile(path, withBrep(c.text));
    int n = -1;
    int* got = nullptr;
    EXPECT_EQ(PK_PART_receive(key.c_str(), &n, &got), SK_ERR_FILE_CORRUPT);
    EXPECT_EQ(got, nullptr);
  }
  std::vector<TopoDS_Shape> bodies;
  EXPECT_TRUE(sk::brepRead(brep, 1, bodies));
  EXPECT_EQ(bodies.size(), 1u);
  expectWholeFileReadsAs(key, path, brep, body);
}

// The B-rep text with its locations section replaced by the given entries.
std::string withLocations(const std::string& brep, const std::vector<std::string>& entries) {
  const std::size_t from = brep.find("\nLocations ") + 1, to = brep.find("\nCurve2ds ");
  std::string section = "Locations " + std::to_string(entries.size()) + "\n";
  for (const std::string& e : entries) section += e + "\n";
  std::string b = brep;
  return b.replace(from, to + 1 - from, section);
}

// The B-rep text with `levels` compounds appended, each holding the one before it twice (the
// first holds the text's own root), the last made the root. Sub-shapes are numbered from the end
// of the section, so the references of the shapes already there move by `levels`.
std::string withNestedCompounds(const std::string& brep, int levels) {
  const std::size_t head = brep.find("\nTShapes ") + 1;
  const std::size_t countEnd = brep.find('\n', head);
  const int count = std::stoi(brep.substr(head + 8, countEnd - head - 8));
  const std::size_t rootAt = brep.rfind("\n\n") + 2;
  std::istringstream root(brep.substr(rootAt));
  std::string rootRef, rootLoc;
  root >> rootRef >> rootLoc;
  std::istringstream lines(brep.substr(countEnd + 1, rootAt - countEnd - 1));
  std::string out = brep.substr(0, head) + "TShapes " + std::to_string(count + levels) + "\n", line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '*') {
      std::istringstream refs(line);
      std::string ref, loc, shifted;
      while (refs >> ref && ref != "*" && refs >> loc)
        shifted += ref.substr(0, 1) + std::to_string(std::stoi(ref.substr(1)) + levels) + " " + loc + " ";
      line = shifted + "*";
    }
    out += line + "\n";
  }
  out.pop_back();  // the blank line before the root is written below
  for (int level = 1; level <= levels; ++level) {
    // A reference n names the n-th shape from the end of the whole section.
    const std::string inner = std::to_string(level == 1 ? std::stoi(rootRef.substr(1)) + levels : levels - level + 2);
    out += "Co\n\n1100000\n+" + inner + " 0 +" + inner + " 0 *\n";
  }
  return out + "\n+1 0\n";
}

// Texts of a few kilobytes whose reading or walking would take hours: locations whose products
// double in length at each entry or are raised to high powers, and compounds nested 60 deep that
// hold their predecessor twice (2^60 paths). Each is refused as a corrupt file, and the same
// constructions at small sizes still read.
TEST_F(KernelTransmit, TextsWhoseWorkIsOutOfProportionToTheirSizeAreRefused) {
  const int body = makePart(Shape::Block);
  const std::string key = scratch("work"), path = key + ".xmt_txt";
  ASSERT_EQ(PK_PART_transmit(1, &body, key.c_str()), 0);
  const std::string whole = readFile(path);
  const std::string brep = whole.substr(0, whole.rfind("\n@solidkernel-part 1 "));
  const std::string shift = "1\n1 0 0 1\n0 1 0 2\n0 0 1 3";
  const std::string turn = "1\n0 -1 0 0\n1 0 0 0\n0 0 1 0";
  auto doubling = [&](int entries) {
    std::vector<std::string> e{shift, turn, "2 1 1 2 1 0"};
    for (int k = 4; k <= entries; ++k)
      e.push_back("2 " + std::to_string(k - 1) + " 1 1 1 " + std::to_string(k - 1) + " 1 2 1 0");
    return withLocations(brep, e);
  };
  auto powered = [&](int power) {
    return withLocations(brep, {shift, turn, "2 1 1 2 1 0", "2 3 " + std::to_string(power) + " 0"});
  };
  const struct {
    const char* name;
    std::string text;
    bool reads;
  } cases[] = {
      {"locations doubling 8 times", doubling(10), true},
      {"locations doubling 60 times", doubling(62), false},
      {"a product raised to the power 20", powered(20), true},
      {"a product raised to the power 100000", powered(100000), false},
      {"a product raised to the power -100000", powered(-100000), false},
      {"a location naming one after it", withLocations(brep, {shift, "2 2 1 0", turn}), false},
      {"compounds nested 4 deep", withNestedCompounds(brep, 4), true},
      {"compounds nested 60 deep", withNestedCompounds(brep, 60), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(path, withBrep(c.text));
    int n = -1;
    int* got = nullptr;
    const int rc = PK_PART_receive(key.c_str(), &n, &got);
    if (c.reads) {
      ASSERT_EQ(rc, 0);
      const std::vector<int> back = take(n, got);
      ASSERT_EQ(back.size(), 1u);
      EXPECT_EQ(faces(back[0]).size(), 6u);
    } else {
      EXPECT_EQ(rc, SK_ERR_FILE_CORRUPT);
      EXPECT_EQ(got, nullptr);
    }
  }
  std::remove(path.c_str());
}

TEST_F(KernelTransmit, RollingBackToAMarkRestoresPartsTagsAndAttributes) {
  int nameDef = 0, densityDef = 0;
  defineAttributes(nameDef, densityDef);
  const int block = makePart(Shape::Block);
  int a = 0;
  ASSERT_EQ(PK_ATTRIB_create_empty(block, nameDef, &a), 0);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 0, "before"), 0);
  const std::string atMark = describe(block);
  const std::vector<int> blockFaces = faces(block);

  int mark = 0;
  ASSERT_EQ(PK_MARK_create(&mark), 0);
  // After the mark: a new part, a changed attribute, a deleted attribute, a new definition.
  const int cyl = makePart(Shape::Cylinder);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 0, "after"), 0);
  int deleted = 0;
  ASSERT_EQ(PK_ENTITY_delete_attribs(block, nameDef, &deleted), 0);
  EXPECT_EQ(deleted, 1);
  int later = 0;
  const int types[] = {SK_FIELD_INT};
  ASSERT_EQ(PK_ATTDEF_create("TEST/LATER", 1, types, &later), 0);
  int later2 = 0;
  ASSERT_EQ(PK_MARK_create(&later2), 0);

  ASSERT_EQ(PK_MARK_goto(mark), 0);
  EXPECT_EQ(describe(block), atMark);
  EXPECT_EQ(faces(block), blockFaces);
  int cls = 0;
  EXPECT_EQ(PK_ENTITY_ask_class(cyl, &cls), SK_ERR_BAD_TAG);
  int found = -1;
  ASSERT_EQ(PK_ATTDEF_find("TEST/LATER", &found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(PK_MARK_goto(later2), SK_ERR_BAD_MARK);  // marks made after it are gone
  // New tags never reuse those the roll-back dropped.
  const int again = makePart(Shape::Cylinder);
  EXPECT_GT(again, cyl);
  // The mark stays until deleted; going back twice works.
  ASSERT_EQ(PK_MARK_goto(mark), 0);
  EXPECT_EQ(PK_ENTITY_ask_class(again, &cls), SK_ERR_BAD_TAG);
  ASSERT_EQ(PK_MARK_delete(mark), 0);
  EXPECT_EQ(PK_MARK_goto(mark), SK_ERR_BAD_MARK);
  EXPECT_EQ(PK_MARK_delete(mark), SK_ERR_BAD_MARK);
}

TEST_F(KernelTransmit, ListsOfTheOlderInterface) {
  int list = 0, ifail = -1;
  const int realType = SK_LIST_REAL, start = 1, three = 3, two = 2;
  CRLIST(&realType, &list, &ifail);
  ASSERT_EQ(ifail, 0);
  const double v[3] = {1.5, -2.0, 3.25};
  PTRLLI(&list, &start, &three, v, &ifail);
  ASSERT_EQ(ifail, 0);
  double len = 0, back[3] = {};
  OUTLEN(&list, &len, &ifail);
  EXPECT_EQ(len, 3.0);
  const int second = 2;
  GTRLLI(&list, &second, &two, back, &ifail);
  ASSERT_EQ(ifail, 0);
  EXPECT_EQ(back[0], -2.0);
  EXPECT_EQ(back[1], 3.25);
  GTRLLI(&list, &second, &three, back, &ifail);  // past the end
  EXPECT_EQ(ifail, SK_ERR_BAD_ARGUMENT);
  int tags[1];
  const int one = 1;
  GTTGLI(&list, &start, &one, tags, &ifail);  // a real list is not a tag list
  EXPECT_EQ(ifail, SK_ERR_WRONG_CLASS);
  DELIST(&list, &ifail);
  EXPECT_EQ(ifail, 0);
  DELIST(&list, &ifail);
  EXPECT_EQ(ifail, SK_ERR_BAD_TAG);
}

}  // namespace
}  // namespace sktest
