// Point pick-list text to coordinates.
#pragma once

// The coordinates of the point of a point pick list, the text evaluated as
// given, then between "[" and "]". The status of the list processor's
// evaluation and reads; the type code of the first sublist when it is not
// a point (4), coordinates unwritten.
int EpExtractPointXYZList(const char* text, float coordinates[3]);
