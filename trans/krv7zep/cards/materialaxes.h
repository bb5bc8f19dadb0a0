// Pieces shared by the anisotropic material cards: the TEXT card of the
// material name, the axis-definition block of a curvilinear orientation
// frame, and the material orientation that a property set gives its
// elements.
#pragma once

#include <functional>
#include <vector>

#include "trans/gtrac/model/model_util.h"

class CMessageLog;
class PropertySet;
class zepstream;

namespace GTraC {
class CoordFrame;
class Element;
class Material;
}  // namespace GTraC

// The material axes a fill found: the card's direction, and for a vector
// given in a cylindrical or spherical frame that vector and frame.
struct CZepMaterialAxes {
  Vector direction{1.0f, 0.0f, 0.0f};
  Vector localVector;
  const GTraC::CoordFrame* frame = nullptr;
};

// The elements of the set in store order.
std::vector<GTraC::Element*> zepSetElements(const PropertySet& set);

// Works out the direction from the set's word 20 and calls angle(element,
// degrees) once per element that gets an orientation card; a set without
// word 20 gets the three-line notice in the log.
void zepMaterialOrientation(const PropertySet& set, const GTraC::Material& material, CMessageLog& log,
                            CZepMaterialAxes& axes, const std::function<void(const GTraC::Element&, float)>& angle);

// "TEXT" 5, number, 1, 72 and the name on the next line, through the stream.
void zepWriteMaterialName(zepstream& stream, float number, const char* name);

// The second TEXT card naming the orientation frame; nothing without a
// frame. heading is the card's own text line; vector is the local vector
// written on the VECTOR line.
void zepWriteAxisDefinition(zepstream& stream, float number, const char* heading, const PropertySet* set,
                            const GTraC::CoordFrame* frame, const Vector& vector);
