// Beam section properties: the dispatcher BLGETPROP, its by-value entry
// BLGetProp, and the per-type uniform (BR..PD) and tapered (BM..PD) routines.
//
// By-reference convention: every argument by address, arrays 1-based (the
// C pointer addresses element 1), the status as the result or in ERROR.
//
// Uniform record (kind 1, 17 words): AREA, I1, I2, J, NSM, 0, C1, C2, D1, D2,
// E1, E2, F1, F2, K1, K2, I12; points (y, z) relative to the centroid.
// Tapered layout (kind 2, 30 words): AREA, I1, I2, I12, J, NSM, C1..F2, then
// K1, K2, 0 x4, CWA, CWB, 0 x4, NYA, NZA, NYB, NZB.
#pragma once

enum {
  BL_PROPS_UNIFORM = 17,  // words of the kind-1 record
  BL_PROPS_TAPERED = 30,  // words of the kind-2 record
  BL_OUT_TAPERED = 193,   // words of the tapered work record
  BL_STATUS_BAD_KIND = 1  // computation kind other than 1 or 2
};

// KIND 1 (uniform) or 2 (tapered layout of one section); TYPE blank-padded,
// *TYPELEN its length; DIMS(NDIM) the dimensions (for "GENERAL" the property
// values: 15 for kind 1, 21 for kind 2). PROPS receives 17 or 30 words and
// NPROPS their number. Returns 0, the type's 51nn/52nn status for rejected
// dimensions, or 1 for a bad kind (or a dimension list longer than 8 / 6
// words), with PROPS and NPROPS then untouched. An unknown type name gives
// status 0 and zeros.
int BLGETPROP(const int* KIND, const char* TYPE, const int* TYPELEN, const float* DIMS, const int* NDIM, float* PROPS,
              int* NPROPS);

// By-value entry: type is a terminated name (an empty name acts as " ").
int BLGetProp(int kind, const char* type, const float* dims, int ndim, float* props, int* nprops);

// Copy of a "GENERAL" section's values V into the record (kind 1: 15 values,
// kind 2: 21; values beyond nvalues are taken as 0; other kinds write
// nothing). BLGETGENPROPS is its by-reference forwarder; both return 0.
int BLGetGenProps(int kind, const float* values, int nvalues, float* props, int* nprops);
int BLGETGENPROPS(const int* KIND, const float* DIMS, const int* NDIM, float* PROPS, int* NPROPS);

// Station-count code of the tapered routines for the first station II whose
// terminator is 0: II = 2 gives (1, 1), II = 3 (1, 2), others (II - 2, 0).
void BLSTATCOUNT(int* ID3, int* ID4, const int* II);

// General-section property services of the tube (outer and inner radius) and
// of the cross (its four dimensions), in the 30-word tapered layout.
int BLTUBEGEN(const double* RO, const double* RI, double* RESULT);
int BLCROSSGEN(const double* A, const double* B, const double* H, const double* W, double* RESULT);

// Per-type routines: (IDIN, NID, IDOUT, NIDOUT, DIM, NDIMI, OUT, NOUT, ERROR).
#define BL_SECT_ROUTINE(name)                                                                                    \
  void name(const int* IDIN, const int* NID, int* IDOUT, const int* NIDOUT, const double* DIM, const int* NDIMI, \
            double* OUT, const int* NOUT, int* ERROR)
BL_SECT_ROUTINE(BRRDPD);
BL_SECT_ROUTINE(BMRDPD);
BL_SECT_ROUTINE(BRTUPD);
BL_SECT_ROUTINE(BMTUPD);
BL_SECT_ROUTINE(BRLLPD);
BL_SECT_ROUTINE(BMLLPD);
BL_SECT_ROUTINE(BRIIPD);
BL_SECT_ROUTINE(BMIIPD);
BL_SECT_ROUTINE(BRCHPD);
BL_SECT_ROUTINE(BMCHPD);
BL_SECT_ROUTINE(BRTTPD);
BL_SECT_ROUTINE(BMTTPD);
BL_SECT_ROUTINE(BRBXPD);
BL_SECT_ROUTINE(BMBXPD);
BL_SECT_ROUTINE(BRBRPD);
BL_SECT_ROUTINE(BMBRPD);
BL_SECT_ROUTINE(BRHHPD);
BL_SECT_ROUTINE(BMHHPD);
BL_SECT_ROUTINE(BRZZPD);
BL_SECT_ROUTINE(BMZZPD);
BL_SECT_ROUTINE(BRB1PD);
BL_SECT_ROUTINE(BMB1PD);
BL_SECT_ROUTINE(BRCRPD);
BL_SECT_ROUTINE(BMCRPD);
BL_SECT_ROUTINE(BRHXPD);
BL_SECT_ROUTINE(BMHXPD);
BL_SECT_ROUTINE(BRHTPD);
BL_SECT_ROUTINE(BMHTPD);
BL_SECT_ROUTINE(BRT1PD);
BL_SECT_ROUTINE(BMT1PD);
BL_SECT_ROUTINE(BRI1PD);
BL_SECT_ROUTINE(BMI1PD);
BL_SECT_ROUTINE(BRC1PD);
BL_SECT_ROUTINE(BMC1PD);
BL_SECT_ROUTINE(BRC2PD);
BL_SECT_ROUTINE(BMC2PD);
BL_SECT_ROUTINE(BRT2PD);
BL_SECT_ROUTINE(BMT2PD);
#undef BL_SECT_ROUTINE
