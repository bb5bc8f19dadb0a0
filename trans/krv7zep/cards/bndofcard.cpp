/*
 * Assigns a coordinate frame to a node as its analysis frame. read fills fields_ and has to come
 * before store, which takes the node and frame numbers from there.
 */
#include "trans/krv7zep/cards/bndofcard.h"

#include <cstdio>
#include <string>

#include "trans/gtrac/deck/messagelog.h"
#include "trans/gtrac/model/coord_frame.h"
#include "trans/gtrac/model/node.h"
#include "trans/krv7zep/deckmodel/zepfem.h"
#include "trans/krv7zep/stream/fieldint.h"

const char* const CZepBNDOFCard::kKeyword = "BNDOF   ";

CZepCard* CZepBNDOFCard::clone() const { return new CZepBNDOFCard(*this); }

int CZepBNDOFCard::read(CZepCursor& cursor) {
  noteDeckLine(cursor);
  const int st = fields_.read(cursor);
  // Differing numbers only cause a warning: the status stays 0, and store goes by field 1 alone.
  if (st == 0 && zepInt(fields_.value(1)) != zepInt(fields_.value(2))) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Node Id %d - Same coordinate frame should be specified for rotation and translation.", id());
    CMessageLog::instance().warning(text);
  }
  return st;
}

int CZepBNDOFCard::store(CZepFEM& model) {
  const int frameId = zepInt(fields_.value(1));
  GTraC::CoordFrame* frame = model.coordFrames().frame(frameId);
  // The frame has to be in the model before this card is stored; otherwise the node is left
  // untouched.
  if (!frame) {
    char text[96];
    std::snprintf(text, sizeof text, "BNTRCOS Card missing for coordinate frame id %d.", frameId);
    model.log().warning(text);
    warnDeckLine("names coordinate frame " + std::to_string(frameId) +
                 ", which no BNTRCOS card defines: the frame of node " + std::to_string(id()) + " is not stored.");
    return -1;
  }
  if (GTraC::Node* node = model.nodes().find(id())) {
    node->setAnalyFrame(frame);
  } else {
    // Without this node the frame would be lost when the model has none of that number; the zeros
    // merely hold the place of a position.
    node = new GTraC::Node(id(), 0.0f, 0.0f, 0.0f, 0, 0);
    node->setAnalyFrame(frame);
    model.nodes().insert(node);
  }
  return 0;
}

RWCString CZepBNDOFCard::keyword() const { return kKeyword; }

int CZepBNDOFCard::id() const { return fields_.id(); }
