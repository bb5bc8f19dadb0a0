// Material cards of the FEM file.
#pragma once

class PropertySet;
class zepstream;

// Writes nothing yet; 0.
int writeMaterials(zepstream& stream, PropertySet* set);
