// Smaller services of the model interface library: the report of a failed
// call, small-component clean-up of vectors, the nodes of a group, beam
// section reads and principal values.
#pragma once

// By reference, with the hidden lengths of the two names last: when *flag
// is not 0, posts the text of *status (message 16000201, type 4, with the
// integer arguments) unless the text is empty or the status is 13000095.
// The names are accepted and not reported.
void DbiReportCallStatus(const int* flag, const char* called, const char* caller, const int* status, const int* ints,
                         int calledLength, int callerLength);

// Components whose magnitude is below limit x (largest magnitude) become 0.
void MathVecZeroSmall(float* vector, int n, float limit);

// The sorted, distinct ids of a group's nodes and of its elements' nodes,
// kept in the module; *count their number. 0, 56003017 when memory runs
// out, or the failing read's status.
int DbiGetNodesInGroup(int groupId, int* count);
// Copies the first n kept ids into ids and releases them; 0.
int DbiGetNodesInGroupCopy(int ignored, int n, int* ids);

// The arbitrary-section check of the beam library: 6011054 for results 1
// to 6, 6011055 for 7, any other result unchanged.
int DbiCheckArbitraryBeam(int propertyId, int argument);
// The section's number of property values.
int DbiGetBeamSection(int propertyId, int* count);
// The section's name (33 bytes).
int DbiGetBeamSectionName(int propertyId, char* name);
// Value i (at most capacity) into values3[i] when its type code is 3, else
// into valuesOther[i]; both arrays cleared first.
int DbiGetBeamSectionValues(int propertyId, int capacity, float* values3, float* valuesOther);

// Tensors of six components (xx, yy, zz, xy, yz, zx); 0.
int DbiPrincipalValues(const float tensor[6], float values[3], float directions[9]);
int DbiPrincipalValuesNoDir(const float tensor[6], float values[3]);
int DbiPrincipalValues2D(const float tensor[6], float values[3], float directions[9]);
int DbiPrincipalValuesOfMatrix(const float matrix[9], float values[3], float directions[9]);
