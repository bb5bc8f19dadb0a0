// Composite definitions by composite material name: Halpin-Tsai, short
// fibre and rule of mixtures, and the laminate layers by layer or ply id.
// A missing composite or constituent name gives 13000120.
#pragma once

// Names come back in 32-byte buffers (whole, terminated).
int DbGetCompHalpinTsai(const char* name, int* iopt, char* fiberName, char* matrixName, float* fiberVolFraction,
                        float* matrixVolFraction, int* theory, int* override, float* aspectRatios,
                        float* empiricalFactors);
// Creates or overwrites the composite's one definition.
int DbSetCompHalpinTsai(const char* name, int iopt, const char* fiberName, const char* matrixName,
                        float fiberVolFraction, float matrixVolFraction, int theory, int override,
                        const float* aspectRatios, const float* empiricalFactors);
// A missing component leaves componentName unchanged (status 0).
int DbGetCompShortFiber(const char* name, char* componentName, int* numberDimensions, int* numberIterations,
                        float* thetaAv, float* sigTheta, float* phiAv, float* sigPhi, float* rho);
int DbSetCompShortFiber(const char* name, const char* componentName, int numberDimensions, int numberIterations,
                        float thetaAv, float sigTheta, float phiAv, float sigPhi, float rho);
// At most n components in sequence order: names into n blank-padded 32-byte
// slots (no terminator), fractions, orientation triples. 13000086 when the
// composite has none. The arrays must hold at least one entry.
int DbGetCompMixture(const char* name, int n, char* names, float* volFractions, float* orientations);
// Replaces every component; slot i is read as a name of at most 31
// characters. A missing component name returns 13000120 with the components
// before it stored.
int DbSetCompMixture(const char* name, int n, const char* names, const float* volFractions, const float* orientations);
// Thickness and orientation of the layers with the given layer (ply) ids; a
// missing layer leaves its index unchanged.
int DbGetCompLayers(const char* name, int n, const int* layerIds, float* thicknesses, float* orientations);
int DbGetCompLayersByPly(const char* name, int n, const int* plyIds, float* thicknesses, float* orientations);
