// Beam cross-sections of the FEM file: the dimension card of a standard
// section family followed by GBEAMG with the section properties.
#pragma once

class PropertySet;
class zepstream;

// Dimensions of a standard section, single precision. z runs along the
// height from the bottom face, y across the width.
struct BeamSectionDims {
  float ht = 0, w = 0, wt = 0, wb = 0;   // height, width, top/bottom (flange) width
  float tw = 0, tf = 0, tt = 0, tb = 0;  // web, flange, top/bottom flange thickness
  float ot = 0, ob = 0;                  // top/bottom flange offsets
  float rf = 0, ko = 0;                  // fillet radius, orientation flag (0 or 1)
  float dout = 0, tp = 0;                // pipe outer diameter, wall thickness
  float fy = 1, fz = 1;                  // shear factors
};

// The GBEAMG values after the geometry number and the unused field.
struct BeamSectionValues {
  float a = 0, ix = 0, iy = 0, iz = 0, iyz = 0, wx = 0, wy = 0, wz = 0;
  float ay = 0, az = 0, ey = 0, ez = 0, sy = 0, sz = 0;
};

// Closed-form properties of each standard family (small values cleaned up).
BeamSectionValues boxSectionValues(const BeamSectionDims& d);
BeamSectionValues iSectionValues(const BeamSectionDims& d);  // Ot = Ob = 0
BeamSectionValues offsetISectionValues(const BeamSectionDims& d);
BeamSectionValues angleSectionValues(const BeamSectionDims& d);
BeamSectionValues pipeSectionValues(const BeamSectionDims& d);
BeamSectionValues barSectionValues(const BeamSectionDims& d);
BeamSectionValues channelSectionValues(const BeamSectionDims& d);

// General section from the section-library properties s[0..27]: area,
// inertias, torsion constant, stress points, shear centre; moduli from the
// farthest stress point. Shear areas are left 0.
BeamSectionValues generalSectionValues(const float s[28]);

// The cross-section cards of a beam set (types 37 and 42) under the set's
// id, chosen by its geometric option; other options write nothing.
void writeBeamSectionCards(zepstream& stream, const PropertySet& set);
