// Values that the card classes keep per reverse-translation model beside its
// stores: the largest geometry number and the largest material number seen.
#pragma once

class CZepFEM;

int zepMaxGeono(const CZepFEM& model);
// Raises the largest geometry number to n when n is larger.
void zepRaiseMaxGeono(const CZepFEM& model, int n);
int zepMaxMaterialId(const CZepFEM& model);
// Raises the largest material number to n when n is larger.
void zepRaiseMaxMaterialId(const CZepFEM& model, int n);
// Drops the values kept for the model (both back to 0).
void zepForgetModel(const CZepFEM& model);
