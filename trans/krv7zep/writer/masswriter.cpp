/*
 * Turns the words of a point property set into a 6 x 6 lower triangle and prints it as one card.
 * Each writer starts from a zeroed matrix, fills the terms its formulation defines and hands it to
 * writeMatrixCard, so terms left unset go out as 0. An option that a writer does not handle
 * returns before anything reaches the stream.
 */
#include "trans/krv7zep/writer/masswriter.h"

#include <cstdint>

#include "trans/gtrac/model/property_set.h"
#include "trans/krv7zep/stream/zepstream.h"
#include "trans/krv7zep/writer/propwords.h"

namespace {

const char* const massWarning0D = "Field cannot be used in 0D property word: ";

// Starts from 0, so a word that propRealWord leaves unset counts as 0.
float massWord(const PropertySet& set, int wordId, zepstream& warn = errorStream) {
  float v = 0.0f;
  propRealWord(set, wordId, v, warn, massWarning0D);
  return v;
}

// Words 4002 to 4022: the lower triangle row by row.
void massFullMatrix(const PropertySet& set, float m[6][6]) {
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= i; ++j) {
      // Row i starts at 4002 + i(i-1)/2: for i = 3, j = 2 that is 4002 + 3 + 1 = 4006, stored in
      // m[2][1].
      float v = 0.0f;
      if (propRealWord(set, 4002 + i * (i - 1) / 2 + (j - 1), v, errorStream, massWarning0D)) m[i - 1][j - 1] = v;
    }
}

}  // namespace

void writeMatrixCard(zepstream& stream, const char* keyword, std::int64_t materialNumber, int dofs,
                     const float m[6][6]) {
  // The number, dofs, 21 triangle terms and a closing 0 make exactly 24 fields, printed as six
  // lines of four.
  double fields[24];
  int k = 0;
  fields[k++] = static_cast<double>(materialNumber);
  fields[k++] = dofs;
  // The card takes the triangle column by column, whereas massFullMatrix reads its words row by
  // row.
  for (int j = 0; j < 6; ++j)
    for (int i = j; i < 6; ++i) fields[k++] = m[i][j];
  fields[k++] = 0.0;
  for (int line = 0; line < 6; ++line) {
    // Continuation lines start with eight blanks, so a keyword must be padded to eight characters
    // to keep the fields aligned.
    stream << (line == 0 ? keyword : "        ");
    for (int f = 0; f < 4; ++f) stream << fields[line * 4 + f];
    stream << "\n";
  }
}

void writePointMass(zepstream& stream, const PropertySet& set, std::int64_t materialNumber, int dofs) {
  float m[6][6] = {};
  switch (set.formulationOption()) {
    case 17:
      massFullMatrix(set, m);
      break;
    case 21: {
      const float mass = massWord(set, 1010);
      m[0][0] = m[1][1] = m[2][2] = mass;
      break;
    }
    case 27: {
      const float mass = massWord(set, 1010);
      // The direction words are factors on the mass: mass 2 with word 4026 at 0.5 gives m[1][0] =
      // 1.
      m[0][0] = mass * massWord(set, 10);
      m[1][0] = mass * massWord(set, 4026);
      m[2][0] = mass * massWord(set, 4028);
      m[1][1] = mass * massWord(set, 11);
      m[2][1] = mass * massWord(set, 4029);
      m[2][2] = mass * massWord(set, 12);
      break;
    }
    default:
      return;
  }
  writeMatrixCard(stream, "MGMASS  ", materialNumber, dofs, m);
}

void writePointInertia(zepstream& stream, const PropertySet& set, std::int64_t materialNumber, int dofs) {
  float m[6][6] = {};
  m[3][3] = massWord(set, 23);
  m[4][4] = massWord(set, 24);
  m[5][5] = massWord(set, 25);
  writeMatrixCard(stream, "MGMASS  ", materialNumber, dofs, m);
}

void writePointSpringDamper(zepstream& stream, const PropertySet& set, std::int64_t materialNumber, int dofs) {
  const bool damper = set.geometricOption() == 1;
  if (!damper && set.geometricOption() != 25) return;
  float c[6][6] = {};
  if (set.formulationOption() == 17) {
    massFullMatrix(set, c);
  } else if (set.formulationOption() == 21) {
    // The spring constant's warning goes to the information file.
    const float v = damper ? massWord(set, 5) : massWord(set, 35, infoStream);
    // k stays 0 when the word is absent or is a field; the card is then still written, with an
    // all-zero matrix.
    int k = 0;
    PropertyWord dof;
    if (set.getWord(7, dof)) {
      if (dof.field())
        errorStream << massWarning0D << std::endl;
      else
        k = dof.intValue();
    }
    // Word 7 counts from 1, so 4 puts the value in c[3][3]; the range check keeps the index inside
    // the matrix.
    if (k >= 1 && k <= 6) c[k - 1][k - 1] = v;
  } else {
    return;
  }
  writeMatrixCard(stream, damper ? "MGDAMP  " : "MGSPRNG ", materialNumber, dofs, c);
}
