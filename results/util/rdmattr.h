// Attribute texts of results display tools: comma-separated words (colours,
// line styles, render styles, filters, label formats, ...) turned into
// integer codes and numbers. Words are matched on their first characters
// ignoring case (the first matching table entry wins; its position is the
// code). Each parser returns its own status at the first unknown word, with
// the outputs before it already set.
#pragma once

#include <string>
#include <vector>

constexpr int RDM_STS_FILL_STYLE = 4700101;
constexpr int RDM_STS_RENDER_STYLE = 4700102;
constexpr int RDM_STS_LINE_COLOUR = 4700103;
constexpr int RDM_STS_LINE_STYLE = 4700104;
constexpr int RDM_STS_EDGE_DISPLAY = 4700105;
constexpr int RDM_STS_SIZE_MODE = 4700106;
constexpr int RDM_STS_COLOUR_LIST = 4700108;
constexpr int RDM_STS_SWITCH_LIST = 4700109;
constexpr int RDM_STS_SWITCH = 4700110;
constexpr int RDM_STS_FILL_MODE = 4700111;
constexpr int RDM_STS_EDGE_SWITCH = 4700112;
constexpr int RDM_STS_EDGE_COLOUR = 4700113;
constexpr int RDM_STS_LINE_RENDER_COLOUR = 4700114;
constexpr int RDM_STS_RENDER_COLOUR = 4700117;
constexpr int RDM_STS_RESULT_COMPONENT = 4700123;
constexpr int RDM_STS_NUMBER_FORMAT = 4700132;
constexpr int RDM_STS_FILTER = 4700134;
constexpr int RDM_STS_EDGE_STYLE = 4700135;
constexpr int RDM_STS_LINE_RENDER_STYLE = 4700136;
constexpr int RDM_STS_SCALE_MODE = 4700137;
constexpr int RDM_STS_MARKER_SPEC = 4700151;

// The next token: blanks skipped, characters copied up to ",", "=" or the
// end (at most *room - 1 of them); *room becomes the number of characters
// consumed, so that text + *room starts the next token. -1 when no token
// is left.
int RDMUtlNextToken(const char* text, char* output, int* room);
// The code of a word in a table of count entries compared on their first n
// characters ignoring case (after leading blanks); -1 when none matches.
int RDMUtlKeywordIndex(const char* text, const char* const* table, int count, int n);

// Tables by name: "colour", "line style", "fill style", "render style",
// "edge display", "size mode", "switch", "fill mode", "scale mode", "sort
// order", "sort kind", "filter", "number format", "component"; with their
// compared lengths.
const char* const* RDMUtlKeywordTable(const char* name, int* count, int* n);

int RDMUtlParseFillStyle(const char* text, int* style, int* transparency);
int RDMUtlParseRenderStyle(const char* text, int* style, int* transparency);
int RDMUtlParseLineAttrs(const char* text, int* colour, int* style, int* width);
int RDMUtlParseEdgeDisplay(const char* text, int* edge, int* colour, int* style, int* width);
int RDMUtlParseSizeMode(const char* text, int* mode, float* size);
// Up to count words while text remains; the missing ones repeat the last.
int RDMUtlParseColourList(const char* text, int count, int* colours);
int RDMUtlParseSwitchList(const char* text, int count, int* switches);
int RDMUtlParseSwitches(const char* text, int count);
// A switch; when "ON" the next word is a fill mode, else the fill mode is 0.
int RDMUtlParseSwitchFill(const char* text, int* on, int* fillMode);
int RDMUtlParseEdgeAttrs(const char* text, int* on, int* colour, int* style, int* width, int* render,
                         int* transparency);
int RDMUtlParseLineRender(const char* text, int* colour, int* style, int* width, int* render, int* transparency);
int RDMUtlParseScaleMode(const char* text, int* mode, float* scale);
int RDMUtlParseRenderColour(const char* text, int* render, int* transparency, int* colour);
// Five "key=value" pairs whose values go to outputs 0, 1, 2, 4, 3.
int RDMUtlParseFiveInts(const char* text, int outputs[5]);
// A coordinate-frame pick list followed by a point and an option, such as
// the frame 3 with option 2: the frame id of the first sublist and the
// integer after the first "." of its label text (at most 32 characters),
// which must lie in 1 to 3 (else 4700151). The list processor's statuses
// are returned as they are; both outputs are 0 on every failure.
int RDMUtlParseMarkerSpec(const char* text, int* frameId, int* option);

struct RDMResultItem {
  int id = 0;
  char name[80] = {};
  int component = 0;
  char text[80] = {};
};
// Appends an item from an integer id, a name, a component word (a word not
// in the table that starts with "ZX" is 18) and a text.
int RDMUtlParseResultItem(const char* text, std::vector<RDMResultItem>* items);
// An integer, a sort order (-1 returned when unknown) and a sort kind (-1
// when unknown, without failing).
int RDMUtlParseSortSpec(const char* text, int* number, int* order, int* kind);
int RDMUtlParseInt(const char* text, int* value);
// Filter type 0 "None", 1 "Minimum" (lower), 2 "Range" (lower, upper), 3
// "Maximum" (upper), 4 "Exclude" (lower, upper), 5 "StdDev" (upper, which
// also becomes the pending outlier clamp); every parse first clears the
// pending clamp.
int RDMUtlParseFilter(const char* text, int* type, float* lower, float* upper);
// The pending outlier clamp: the flag, and the factor into *factor.
int RDMUtlPendingClamp(float* factor);
void RDMUtlClearPendingClamp();

struct RDMLabelFormat {
  int format = 0;
  int digits = 0;
  int colour = 0;
  int size = 0;
};
int RDMUtlParseLabelFormat(const char* text, RDMLabelFormat* out);
// "label: format, digits, colour, size" with the words of the codes.
void RDMUtlFormatLabelFormat(const RDMLabelFormat& format, const char* label, std::string* output);
// Copies text at *position (at most capacity - *position - 2 characters)
// and advances the position.
void RDMUtlAppendAt(const char* text, int capacity, char* output, int* position);
