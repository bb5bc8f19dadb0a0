// Layered and stiffened shell cards of one shell property set: BNTRCOS of
// its material axes, GSLAYER, a GSLPLATE per layer, GSEPSPEC, and a GSLSTIFF
// and the GBARM of its section per stiffener.
#pragma once

class PropertySet;
class zepstream;

// Run-wide counters, never reset: each advances by one and answers the new
// value (layers from 1, sections from 1, stiffeners from 1001).
int nextLayerNumber();
int nextSectionNumber();
int nextStiffenerNumber();

// True when writeShellLayers writes the set's material axes card: a shell
// set (condensation option 35) of formulation option 38 or lamination option
// 3 whose plate is not a laminate of shell-stiffness plies only.
bool shellLayersWriteAxes(const PropertySet& set);

// For a set of formulation option 38 (stiffened) or lamination option 3
// (layered).
void writeShellLayers(zepstream& stream, const PropertySet& set);
// The same cards under the name the element-property writer calls.
void writeStiffenedShellCards(zepstream& stream, const PropertySet& set);
