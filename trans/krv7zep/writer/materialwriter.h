// Material cards of the FEM file.
#pragma once

class PropertySet;
class zepstream;
namespace GTraC {
class Material;
}

// Writes the cards of the material that the property set refers to (word
// 13): an isotropic material as MISOSEL (constitutive model 1) or MISOPL
// (models 3, 11, 103 to 106); an anisotropic solid as MORSSOL followed by
// the BNTRCOS card of the set's orientation; a 2D orthotropic material as
// MORSMEL (option 90101, 90102) or MORSSEL (90103); a laminate of shell
// plies as one MORSSEL card, any other laminate as the cards of its ply
// materials, each written once per run (the written-id set). Answers the
// number of material cards written.
int writeMaterials(zepstream& stream, PropertySet* set);
// The cards of one material of the set (its own, or the stiffener's of a stiffened shell), as
// writeMaterials writes the set's material.
int writeMaterialOfSet(zepstream& stream, PropertySet& set, const GTraC::Material& material);
// The number of the material card that stands for the material in the file, which an element
// reference names: the material's id; for a laminate written as the cards of its plies, the
// number of the first of those cards (its first ply whose material gets a card of its own).
int materialCardNumber(const GTraC::Material& material);
// The number of the material card that stands for ply `index` of a laminate written as its
// plies' cards (the material of the stiffener that the ply gives a stiffened shell): the ply's
// own card, or the laminate's card that carries the ply; the ply material's id for a ply that
// gets no card, and for a material that is not a laminate.
int plyCardNumber(const GTraC::Material& material, int index);
