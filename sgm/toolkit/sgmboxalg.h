// Tests and combinations of axis-aligned boxes (min x, y, z, max x, y, z).
// Every pointer may be null. A box is empty when max < min on some axis;
// min = max is a flat, non-empty box. A comparison with a NaN never makes a
// test fail; in the combinations a NaN component yields the second (in the
// folds, the later) box's component. A result may share storage with an
// input.
#pragma once

// 1 when min_k <= p_k <= max_k on every axis; 0 otherwise or for a null.
int SgmIsPointInBox(const float* point, const float* box);
// 1 when the boxes overlap or touch on every axis; 0 otherwise or for a
// null.
int SgmDoesBoxIntrBox(const float* a, const float* b);
// 1 when a lies inside b (faces may coincide); 0 otherwise or for a null.
int SgmIsBoxSubsetBox(const float* a, const float* b);
// 1 when b reaches outside a on some axis; 0 otherwise or for a null.
int SgmIsBoxNotSupersetBox(const float* a, const float* b);
// 1 for a null or empty box.
int SgmIsBoxEmpty(const float* box);
// The big box (-FLT_MAX .. FLT_MAX) and the empty box (FLT_MAX .. -FLT_MAX).
void SgmSetBoxBig(float* box);
void SgmSetBoxEmpty(float* box);
// Componentwise intersection (not normalised: disjoint boxes give an empty
// result); the empty box when an input is null.
void SgmBoxIntersection(float* result, const float* a, const float* b);
// Folded over n boxes from box 1; the empty box for n <= 0 or a null list.
void SgmBoxNIntersection(float* result, int n, const float* boxes);
// Componentwise enclosing box; a copy of the other when one is null, the
// big box when both are.
void SgmBoxEnclosing(float* result, const float* a, const float* b);
// Folded over n boxes from box 1; the big box for n <= 0 or a null list.
void SgmBoxNEnclosing(float* result, int n, const float* boxes);
