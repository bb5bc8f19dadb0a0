// Coordinate-frame texts of the results utilities: a frame pick list into a
// frame id, a frame with a projection option into a new results coordinate
// frame, and the label of a frame id.
#pragma once

constexpr int RES_UTL_STS_NO_MEMORY = 4500003;
constexpr int RES_UTL_STS_BAD_LOCATION_LETTER = 4500008;
constexpr int RES_UTL_STS_NO_IDS = 4500014;
constexpr int RES_UTL_STS_NO_FRAME = 4500015;
constexpr int RES_UTL_STS_BAD_FRAME_TEXT = 4500018;

// An empty (or null) text gives frame 0 and 0. Otherwise the text is
// evaluated as a coordinate-frame pick list and its first frame is the id:
// 4500018 when it cannot be evaluated, 4500015 when the frame does not exist
// (the id is then 0).
int ResUtlCidParser(const char* text, int* frameId);
// A frame text followed by "." and an option 1 to 3 (from its first "C" or
// "c"): a results coordinate frame over that frame and option, whose id is
// returned. 4500018 for an empty or malformed text, 4500015 for a missing
// frame, else the creation's status; the id is 0 on every failure.
int ResUtlResCidParser(const char* text, int* frameId);
// -99 "AsIs", 0 "Global", any other id "Coord <id>" (the label is written,
// and 4500015 returned, when the frame does not exist). Room for 16.
int ResUtlCoordLabel(int frameId, char* text);
