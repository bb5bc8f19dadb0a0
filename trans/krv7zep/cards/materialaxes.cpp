/*
 * Turns the orientation stored on a property set into one direction for the material card and an
 * angle for each element that needs its own orientation card, and writes the TEXT cards that go
 * with them. The type of the orientation word decides the path: a fixed direction, one angle for
 * the whole set, or a direction or angle that varies by element. For varying directions the first
 * element in store order supplies the reference, so the order of zepSetElements affects the
 * result. A curvilinear frame is also recorded in the axes, in the form zepWriteAxisDefinition
 * takes.
 */
#include "trans/krv7zep/cards/materialaxes.h"

#include <string>
#include <vector>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/element.h"
#include "trans/gtrac/model/field.h"
#include "trans/gtrac/model/material.h"
#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"

namespace {

constexpr int kMatAxesOrientationWord = 20;

// The field's values at every element, components per element, in order.
std::vector<float> matAxesFieldValues(GTraC::Field& field, const std::vector<GTraC::Element*>& elements,
                                      int components) {
  // A field that is not fully loaded is fetched first, since its component count sizes the result.
  if (field.incomplete()) field.dbGet();
  // Sized by the field's own component count, not the wanted one, so a field with too few
  // components gives a list that callers can recognise as too short.
  std::vector<float> out(elements.size() * static_cast<size_t>(field.components() > 0 ? field.components() : 1), 0.0f);
  if (!elements.empty() && field.components() == components)
    field.evaluateAtElements(static_cast<int>(elements.size()), elements.data(), out.data());
  return out;
}

}  // namespace

std::vector<GTraC::Element*> zepSetElements(const PropertySet& set) {
  std::vector<GTraC::Element*> out;
  // Iterating only merges the store's cache; the set's contents stay.
  DbObjectStoreIterator<GTraC::Element> it(const_cast<PropertySet&>(set));
  while (GTraC::Element* e = it()) out.push_back(e);
  return out;
}

void zepMaterialOrientation(const PropertySet& set, const GTraC::Material& material, CMessageLog& log,
                            CZepMaterialAxes& axes, const std::function<void(const GTraC::Element&, float)>& angle) {
  Vector v(1.0f, 0.0f, 0.0f);
  PropertyWord word;
  // Without the word no angle call is made, and the direction is the global x axis.
  if (!set.getWord(kMatAxesOrientationWord, word)) {
    log.info("No angle defined on property card [ " + set.name().std() + "] " + "for use by material [" +
             material.name().std() + "]");
    log.info("A direction vector of < 1 0 0 > will be used.  ");
    log.info("    *** Check that the affected elements are NOT orientated in the y-z plane ***");
    axes.direction = v;
    return;
  }
  switch (word.dataType()) {
    case 2: {
      v = word.vectorValue();
      const GTraC::CoordFrame* frame = word.coordFrameRef();
      if (!frame) break;
      // In a frame of type 1 the direction does not depend on position, so one conversion at the
      // origin serves the whole set and no element needs an angle.
      if (frame->type() == 1) {
        v = frame->localMatrix(word.vectorValue(), frame->origin());
        break;
      }
      // Here the direction turns from place to place. The vector and frame are kept even for an
      // empty set; the direction is then the unconverted vector.
      axes.localVector = word.vectorValue();
      axes.frame = frame;
      const std::vector<GTraC::Element*> elements = zepSetElements(set);
      if (elements.empty()) break;
      // The direction at the first element's centroid becomes the card's direction, and each
      // element's angle relates its own local direction to that one.
      v = frame->localMatrix(axes.localVector, elements.front()->centroid());
      for (const GTraC::Element* e : elements)
        angle(*e, e->referenceAxes(v, frame->localMatrix(axes.localVector, e->centroid())));
      break;
    }
    case 9:
      // The frame's first axis is the direction; without a frame it stays 1 0 0.
      if (const GTraC::CoordFrame* frame = word.coordFrameRef())
        v = Vector(frame->axis(0, 0), frame->axis(0, 1), frame->axis(0, 2));
      break;
    case 1:
      // One angle for the whole set, measured with the card's direction left at 1 0 0.
      for (const GTraC::Element* e : zepSetElements(set)) angle(*e, word.realValue());
      break;
    case -2: {
      GTraC::Field* field = word.field();
      const std::vector<GTraC::Element*> elements = zepSetElements(set);
      if (!field || elements.empty()) break;
      const std::vector<float> values = matAxesFieldValues(*field, elements, 3);
      // Ten elements need 30 values; a field of one component gives only 10, so the default
      // direction stays and no angle is passed on.
      if (values.size() < 3 * elements.size()) break;
      v = Vector(values[0], values[1], values[2]);
      for (size_t i = 0; i < elements.size(); ++i)
        angle(*elements[i], elements[i]->referenceAxes(v, Vector(&values[3 * i])));
      break;
    }
    case -1: {
      GTraC::Field* field = word.field();
      const std::vector<GTraC::Element*> elements = zepSetElements(set);
      if (!field || elements.empty()) break;
      const std::vector<float> values = matAxesFieldValues(*field, elements, 1);
      if (values.size() < elements.size()) break;
      for (size_t i = 0; i < elements.size(); ++i) angle(*elements[i], values[i]);
      break;
    }
    default:
      break;
  }
  axes.direction = v;
}

// The keyword and the blank lead of the second line are both eight characters wide. A null name
// leaves that line blank after the lead.
void zepWriteMaterialName(zepstream& stream, float number, const char* name) {
  stream << "TEXT    " << 5.0 << static_cast<double>(number) << 1.0 << 72.0 << '\n';
  stream << "        " << (name ? name : "") << '\n';
}

void zepWriteAxisDefinition(zepstream& stream, float number, const char* heading, const PropertySet* set,
                            const GTraC::CoordFrame* frame, const Vector& vector) {
  // A null frame is the normal case for orientations that are not curvilinear, as CZepMaterialAxes
  // starts with none.
  if (!frame) return;
  const std::string blank = "        ";
  stream << "TEXT    " << 16.0 << static_cast<double>(number) << 8.0 << 72.0 << '\n';
  stream << blank << heading << '\n';
  // Stays 0 when there is no set or the set is empty.
  double firstElement = 0.0;
  if (set) {
    const std::vector<GTraC::Element*> elements = zepSetElements(*set);
    // The element's number on the file once the elements are numbered, as its GELREF1 card gives it.
    if (!elements.empty())
      firstElement = elements.front()->altID() > 0 ? elements.front()->altID() : elements.front()->id();
  }
  stream << blank << firstElement << static_cast<double>(set ? set->id() : 0) << " " << (set ? set->name().data() : "")
         << '\n';
  // Types 2 and 3 differ in this line and in the label of the third axis; each gets eight lines
  // after the TEXT line. Another type would get neither this line nor a third axis.
  if (frame->type() == 2) stream << blank << "CYLINDRICAL" << '\n';
  if (frame->type() == 3) stream << blank << "SPHERICAL" << '\n';
  // Labels are padded to 16 characters, which puts the numbers after column 24 on each of these
  // lines.
  const auto line = [&stream, &blank](const char* label, float x, float y, float z) {
    stream << blank << label << static_cast<double>(x) << static_cast<double>(y) << static_cast<double>(z) << '\n';
  };
  line("VECTOR          ", vector.x(), vector.y(), vector.z());
  const Vector origin = frame->origin();
  line("ORIGIN          ", origin.x(), origin.y(), origin.z());
  line("R-AXIS          ", frame->axis(0, 0), frame->axis(0, 1), frame->axis(0, 2));
  line("T-AXIS          ", frame->axis(1, 0), frame->axis(1, 1), frame->axis(1, 2));
  if (frame->type() == 2) line("Z-AXIS          ", frame->axis(2, 0), frame->axis(2, 1), frame->axis(2, 2));
  if (frame->type() == 3) line("P-AXIS          ", frame->axis(2, 0), frame->axis(2, 1), frame->axis(2, 2));
}
