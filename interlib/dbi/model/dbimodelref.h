// By-reference entries of the model interface: the nodes of a group and the
// beam-section records, every argument by address, a string followed by its
// length passed by value. Each returns its routine's result.
#pragma once

int DBI_GET_NODES_IN_GROUP(const int* groupId, int* count);
int DBI_GET_NODES_IN_GROUP_COPY(const int* groupId, const int* count, int* ids);
int DBI_GET_BEAM_SECTION(const int* propertyId, int* count);
// The section's name, blank-filled (cut) to the string's length.
int DBI_GET_BEAM_SECTION_NAME(const int* propertyId, char* name, int nameLen);
