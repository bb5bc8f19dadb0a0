// Lexer and input levels of the command language: string input levels, the
// current token and the keyword table.
#pragma once

enum SmTokenKind {
  SM_TOK_KEYWORD = 0,
  SM_TOK_OPERATOR = 1,
  SM_TOK_IDENT = 2,
  SM_TOK_INT = 3,
  SM_TOK_REAL = 5,
  SM_TOK_STRING = 6,
  SM_TOK_EOS = 7,
  SM_TOK_CHAR = 8
};

// Compound operator codes (kind 1).
enum SmOperatorCode {
  SM_OP_EQ = 0,
  SM_OP_NE = 1,
  SM_OP_LE = 2,
  SM_OP_GE = 3,
  SM_OP_CONCAT = 4,
  SM_OP_OR = 5,
  SM_OP_AND = 6,
  SM_OP_POWER = 7,
  SM_OP_PLUS_EQ = 8,
  SM_OP_MINUS_EQ = 9
};

// Keyword codes used by the compiler.
enum SmKeywordCode { SM_KW_FALSE = 18, SM_KW_TRUE = 38, SM_KW_WIDGET_NULL = 42, SM_KW_NONE = 999 };

struct SmToken {
  int kind;
  int keyword;       // keyword code, 999 for anything else
  int op;            // compound operator code
  int ivalue;        // integer
  float rvalue;      // real
  char ch;           // character of a kind-8 token
  const char* text;  // identifier, keyword or string text (token buffer)
  int length;        // length of a string token's text
};

const SmToken* SmLexToken();
// Reads the next token; end of statement with the end-of-input flag at the
// end of the input.
void SmLexNext();
// Matches a keyword at text (lower case) and returns the position after it
// with its code; 999 and text itself when none matches.
char* SmLexKeyword(char* text, int* code);
// Reads tokens until the end-of-statement token.
void SmLexSkipStatement();

// Flags of the reader.
int* SmLexNeedToken();
int* SmLexEndOfInput();
int* SmInputStopRequest();

// Pushes a string level holding text (trailing blanks removed); 0, or -1
// after 7000045 when 9 levels are in use already.
int SmInputPushString(int length, const char* text);
// Sets flags of the current level: 1 stops the input when the level ends.
void SmInputSetFlags(int flags);
// Reads the next line of the current level: 0, or -1 at the end of input.
int SmGetNextLine();
// Number of the current input level; SmInputPopTo drops the levels above
// the given one.
int SmInputCurrentLevel();
void SmInputPopTo(int level);

// The current source line (null when none), its number and the number of
// the statement begun last on it.
const char* SmLexCurrentLine();
int SmInputLineNumber();
int SmInputNextStatement();
