// Vector property text to components and coordinate frame.
#pragma once

// The text of a vector property value (a vector pick list, optionally
// followed by a coordinate-frame reference such as "Coord 5" or "CF 5",
// inside or after its closing ">") into three components and a frame id
// (0 when the text names no frame). The vector part is evaluated as given,
// then between "<" and ">"; status of the list processor's evaluation and
// attribute reads.
int EpExtractVectorCoord(const char* text, float components[3], int* frameId);
