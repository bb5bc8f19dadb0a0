// MGMASS, MGSPRNG and MGDAMP cards of point mass, rotary inertia, spring
// and damper property sets.
#pragma once

#include <cstdint>

class PropertySet;
class zepstream;

// Type 18: full matrix (formulation 17), lumped mass (21) or mass with a
// direction matrix (27); any other formulation writes nothing.
void writePointMass(zepstream& stream, const PropertySet& set, std::int64_t materialNumber, int dofs);
// Type 53: rotary inertias on the diagonal.
void writePointInertia(zepstream& stream, const PropertySet& set, std::int64_t materialNumber, int dofs);
// Type 54: damper (geometric option 1) or spring (25), full matrix
// (formulation 17) or one value on one degree of freedom (21).
void writePointSpringDamper(zepstream& stream, const PropertySet& set, std::int64_t materialNumber, int dofs);

// The card of a 6 x 6 lower triangle m[i][j] (i >= j, 0-based): six lines.
void writeMatrixCard(zepstream& stream, const char* keyword, std::int64_t materialNumber, int dofs,
                     const float m[6][6]);
