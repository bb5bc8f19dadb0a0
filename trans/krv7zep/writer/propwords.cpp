/*
 * Gives the writers plain numbers from property words and fields, and turns vectors from a
 * coordinate frame to global axes. The functions keep no state between calls. A field may hold its
 * data as points or as lists of values, and both field readers accept either form: propFieldValues
 * tries the points first, propFieldList the values.
 */
#include "trans/krv7zep/writer/propwords.h"

#include <cmath>
#include <cstdio>

#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"

std::string propInt8(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%8d", value);
  return text;
}

bool propRealWord(const PropertySet& set, int wordId, float& value, zepstream& warn, const char* warning) {
  PropertyWord word;
  if (!set.getWord(wordId, word)) return false;
  // A field still returns true, so only the warning tells its 0 from a constant 0.
  if (word.field()) {
    warn << warning << std::endl;
    value = 0.0f;
    return true;
  }
  value = word.realValue();
  return true;
}

int propFieldValues(const GTraC::Field& field, int entityId, int position, float out[3]) {
  const int comps = field.components() == 3 ? 3 : 1;
  const GTraC::FieldPoint* any = nullptr;
  for (int i = 0; i < field.numPoints(); ++i) {
    const GTraC::FieldPoint* p = field.point(i);
    if (!p || p->entityId() != entityId) continue;
    // A point at the wanted position ends the search. Until then the entity's first point is kept
    // as a fallback, so values of another position are returned rather than none.
    if (p->subId(1) == position) {
      any = p;
      break;
    }
    if (!any) any = p;
  }
  if (any) {
    for (int k = 0; k < comps; ++k) out[k] = any->value(k);
    return comps;
  }
  const std::vector<int>& ids = field.entityIds();
  const std::vector<float>& values = field.values();
  for (size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != entityId) continue;
    // Values lie end to end, comps per id. With three components the entity at index 2 owns values
    // 6 to 8, and a list shorter than 9 gives no result.
    const size_t at = i * static_cast<size_t>(comps);
    if (at + static_cast<size_t>(comps) > values.size()) break;
    for (int k = 0; k < comps; ++k) out[k] = values[at + static_cast<size_t>(k)];
    return comps;
  }
  return 0;
}

std::vector<float> propFieldList(const GTraC::Field& field) {
  if (!field.values().empty()) return field.values();
  std::vector<float> list;
  for (int i = 0; i < field.numPoints(); ++i)
    if (const GTraC::FieldPoint* p = field.point(i)) list.push_back(p->value(0));
  return list;
}

void propFrameVector(const GTraC::CoordFrame& frame, const float point[3], const float v[3], float out[3]) {
  // Local axes of the frame at the point: the frame's axes for a
  // rectangular frame; radial, tangential and axial (cylindrical) or radial,
  // polar and azimuthal (spherical) directions otherwise.
  double axes[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) axes[i][j] = frame.axis(i, j);
  if (frame.type() == 2 || frame.type() == 3) {
    const Vector o = frame.origin();
    const double d[3] = {point[0] - o.x(), point[1] - o.y(), point[2] - o.z()};
    double l[3];
    for (int i = 0; i < 3; ++i) l[i] = d[0] * axes[i][0] + d[1] * axes[i][1] + d[2] * axes[i][2];
    // Example for a cylindrical frame along the global axes with origin 0, at point (0, 2, 0):
    // theta is 90 degrees, the radial axis becomes (0, 1, 0), and v = (1, 0, 0) comes out as (0,
    // 1, 0).
    const double theta = std::atan2(l[1], l[0]);
    const double c = std::cos(theta), s = std::sin(theta);
    double local[3][3] = {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
    if (frame.type() == 3) {
      const double phi = std::atan2(std::sqrt(l[0] * l[0] + l[1] * l[1]), l[2]);
      const double cp = std::cos(phi), sp = std::sin(phi);
      const double sph[3][3] = {{sp * c, sp * s, cp}, {cp * c, cp * s, -sp}, {-s, c, 0}};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) local[i][j] = sph[i][j];
    }
    // A second array is needed because each new row is built from all three old axes.
    double turned[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        turned[i][j] = local[i][0] * axes[0][j] + local[i][1] * axes[1][j] + local[i][2] * axes[2][j];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) axes[i][j] = turned[i][j];
  }
  for (int j = 0; j < 3; ++j) out[j] = static_cast<float>(v[0] * axes[0][j] + v[1] * axes[1][j] + v[2] * axes[2][j]);
}
