// Target kinds of a region: the entity type codes of the FEM entities that a
// region stands for; 0 marks an empty region.
#pragma once

enum RegnTargetType : int {
  REGN_TARGET_NONE = 0,
  REGN_TARGET_NODE = 123,
  REGN_TARGET_ELEMENT = 124,
  REGN_TARGET_FACE = 153,
  REGN_TARGET_EDGE = 154,
};

// Item types of application regions.
constexpr int REGN_ITEM_POINT = 1;
constexpr int REGN_ITEM_CURVE = 2;
constexpr int REGN_ITEM_SURFACE = 3;
constexpr int REGN_ITEM_SOLID = 4;
constexpr int REGN_ITEM_SOLID_FACE = 146;
constexpr int REGN_ITEM_SURFACE_EDGE = 149;

inline bool RegnIsFemItemType(int type) { return type == 123 || type == 124 || type == 153 || type == 154; }
