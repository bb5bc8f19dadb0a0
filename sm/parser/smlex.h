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
enum SmKeywordCode {
  SM_KW_BREAK = 1,
  SM_KW_BY = 2,
  SM_KW_CASE = 3,
  SM_KW_CLASS = 4,
  SM_KW_CLASSWIDE = 5,
  SM_KW_CONTINUE = 6,
  SM_KW_DEFAULT = 7,
  SM_KW_DUMP = 8,
  SM_KW_ELSE_IF = 9,
  SM_KW_ELSE = 10,
  SM_KW_END_CLASS = 11,
  SM_KW_END_FOR = 12,
  SM_KW_END_FUNCTION = 13,
  SM_KW_END_IF = 14,
  SM_KW_END_LIST = 15,
  SM_KW_END_SWITCH = 16,
  SM_KW_END_WHILE = 17,
  SM_KW_FALSE = 18,
  SM_KW_FOR = 19,
  SM_KW_FUNCTION = 20,
  SM_KW_GLOBAL = 21,
  SM_KW_IF = 22,
  SM_KW_INFORMATIVE = 23,
  SM_KW_INTEGER = 24,
  SM_KW_LIST = 25,
  SM_KW_LOCAL = 26,
  SM_KW_LOGICAL = 27,
  SM_KW_ON = 28,
  SM_KW_READONLY = 29,
  SM_KW_REAL = 30,
  SM_KW_REPEAT = 31,
  SM_KW_RETURN = 32,
  SM_KW_STATIC = 33,
  SM_KW_STRING = 34,
  SM_KW_SWITCH = 35,
  SM_KW_THEN = 36,
  SM_KW_TO = 37,
  SM_KW_TRUE = 38,
  SM_KW_UNTIL = 39,
  SM_KW_VIRTUAL = 40,
  SM_KW_WHILE = 41,
  SM_KW_WIDGET_NULL = 42,
  SM_KW_WIDGET = 43,
  SM_KW_NONE = 999
};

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
// The text after the "!" of the current line when it is a user-interface
// command line, else null.
const char* SmLexUiLine();
// The text after the "!!" of the current line when it is a directive line,
// else null.
const char* SmLexDirectiveLine();
// The current line when it is a marker line ("#" first) read for the first
// token of a statement, else null; a marker line read within a statement
// is handled as it is read.
const char* SmLexMarkerLine();
// Ends the current line: the current token becomes the end of statement.
void SmLexEndLine();
// Reads tokens until the end-of-statement token.
void SmLexSkipStatement();

// Flags of the reader.
int* SmLexNeedToken();
int* SmLexEndOfInput();
int* SmInputStopRequest();

// Pushes a string level holding text (trailing blanks removed); 0, or -1
// after 7000045 when 9 levels are in use already.
int SmInputPushString(int length, const char* text);
// Pushes a file level reading the named file; 0, or -1 after 7000045 or
// 7000027 (the file cannot be opened).
int SmInputPushFile(const char* path);
// The file name of the current level when it reads a file or a marker line
// named one, else null.
const char* SmInputFileName();
// Most line number a statement number holds (above its low 8 bits).
constexpr int SM_LINE_MOST = 0x7fffff;
// A marker line ("#" n "name", 1 <= n <= SM_LINE_MOST): the current level's
// file name becomes name and its next line is line n. "#" with a number
// alone or out of that range, or anything else, changes nothing.
void SmLineMarker(const char* line);
// Pops the current level when it is a string level whose text is used up
// (with the end-of-level checks).
void SmInputPopString();
// The line buffer of that input level with room for at least capacity
// bytes (rounded up to a multiple of 256), its text kept; null after
// 7000065 when memory runs out, the level then keeping no buffer.
char* SmInputBuffer(int capacity, int level);
// Sets flags of the current level: 1 stops the input when the level ends.
void SmInputSetFlags(int flags);
// Reads the next line of the current level: 0, or -1 at the end of input.
int SmGetNextLine();
// Number of the current input level; SmInputPopTo drops the levels above
// the given one.
int SmInputCurrentLevel();
void SmInputPopTo(int level);
// 1 when the current input level began inside the function definition
// being compiled, which thus ends outside the input it began in: the level
// is then no longer marked so (its end reports nothing more).
int SmInputTakeFunctionEnd();

// The current source line (null when none), its number and the number of
// the statement begun last on it.
const char* SmLexCurrentLine();
int SmInputLineNumber();
int SmInputNextStatement();
