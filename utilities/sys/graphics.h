// Graphics services of the model display: segments that collect what is
// drawn, vectors and text. This program carries no display: the services it
// is built with accept their arguments, draw nothing and answer 0 (a segment
// opened has handle 0). A display layer installs its own table.
#pragma once

struct UtlGraphicsServices {
  // Opens a segment; its handle in *segment.
  int (*segmentOpen)(int* segment);
  int (*segmentClose)(int segment);
  // Discards a closed segment and what was drawn in it.
  int (*segmentRelease)(int segment);
  // A vector from origin, with its colour.
  int (*drawVector)(const float origin[3], const float vector[3], int colour);
  // A text at a point: size, colour and anchor kind (1 start, 2 centre, 3 end).
  int (*drawText)(const float at[3], const char* text, float size, int colour, int anchor);
};

// The table in use.
const UtlGraphicsServices& UtlGraphics();
// Installs a table (copied); null restores the services this program is
// built with.
void UtlSetGraphicsServices(const UtlGraphicsServices* services);
