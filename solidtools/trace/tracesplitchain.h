// The pieces of a splitting curve's image on a surface closed in one
// parameter, put into one chain from the low seam side. Every argument by
// reference.
#pragma once

// segs holds segCount UvSegment records (12 reals each) in pieceCount pieces
// of pieceCounts segments, one after another. They are reordered in place
// into a chain that starts on the low seam side (u = 0 when closedU is 1,
// else v = 0; within 1e-6) and in which every piece starts within 1e-5 of
// the previous one's end; a piece that runs the other way is reversed
// (segments in reverse order, each reversed). The first piece is the
// lowest-numbered one that starts on the seam side, else the lowest that
// ends there, reversed. closedV is not used.
// status 0 success; 1 no memory, or piece counts that do not add up to
// segCount (arrays unchanged); 2 no piece touches the low seam side; 3 the
// chain breaks. With status 2 or 3 the front of the arrays holds the pieces
// placed so far and the rest keeps its previous contents.
void SPLIT_PIECES_CHAIN(const int* segCount, const int* pieceCount, const int* closedU, const int* closedV, float* segs,
                        int* pieceCounts, int* status);
