// Material cards of the FEM file.
#pragma once

class PropertySet;
class zepstream;

// Answers 0 without writing a card.
int writeMaterials(zepstream& stream, PropertySet* set);
