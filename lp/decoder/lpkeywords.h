// Keyword tables of the list processor: fourteen rows, each with a
// code-to-text table (the canonical text of a code) and a text-to-code table
// that also accepts abbreviations and variants.
#pragma once

// Keyword rows.
enum LpKeywordRow {
  LP_ROW_VERB = 1,
  LP_ROW_CONSTRUCTION = 2,
  LP_ROW_GEOMETRY = 3,
  LP_ROW_FEM = 4,
  LP_ROW_SPECIAL = 5,
  LP_ROW_ATTRIBUTE = 6,
  LP_ROW_GEOMETRY_TYPE = 7,
  LP_ROW_GEOMETRY_FORMAT = 8,
  LP_ROW_COMPANY = 9,
  LP_ROW_PICKLIST_OP = 10,
  LP_ROW_VALUE_TYPE = 11,
  LP_ROW_GENERIC_ELEMENT = 12,
  LP_ROW_DIRECTION = 13,
  LP_ROW_CONNECTOR_KIND = 14,
};

// Codes of row 3 (geometry classes).
enum LpGeometryClass {
  LP_GEO_POINT = 1,
  LP_GEO_GRID = 2,
  LP_GEO_CURVE = 3,
  LP_GEO_LINE = 4,
  LP_GEO_SURFACE = 5,
  LP_GEO_PATCH = 6,
  LP_GEO_SOLID = 7,
  LP_GEO_HYPERPATCH = 8,
  LP_GEO_POINT_IMMEDIATE = 9,
  LP_GEO_SCREEN_PICK = 10,
  LP_GEO_COORD = 11,
  LP_GEO_VECTOR = 12,
  LP_GEO_AXIS = 13,
  LP_GEO_VECTOR_IMMEDIATE = 14,
  LP_GEO_AXIS_IMMEDIATE = 15,
  LP_GEO_PLANE = 16,
};

// Codes of row 4 (FEM classes).
enum LpFemClass { LP_FEM_NODE = 1, LP_FEM_ELEMENT = 2, LP_FEM_MPC = 3, LP_FEM_CONNECTOR = 4 };

// The canonical text of a code, or null.
const char* LpKeywordText(int code, int row);
// The code of a text (case-insensitive over a to z), or 0.
int LpKeywordCode(const char* text, int row);
// Table text minus key at the first unequal upper-cased character; 0 when equal.
int LpKeywordCompare(const char* key, const char* tableText);
