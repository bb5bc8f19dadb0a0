// Database utilities: fragmentation of the open database file, CAD model
// lookup by name, and id bounds for new FE entities.
#pragma once

// ratio and amount are set to 0 first; 13000007 without a database or on an
// engine error (its text is written to standard output), else 0.
int DbGetFrag(float* ratio, long long* amount);

// The next token of `text` (null: of the text held in `state`): leading
// delimiters skipped, the ending delimiter overwritten with a NUL; null when
// none is left.
char* DbStrTok(char* text, const char* delimiters, char** state);
// `head`: the words before the first path-like word (one holding one of
// "~/:\]"); `tail`: the text from that word on. Spacing inside each part is
// kept. Both buffers hold the text.
void DbSplitCadModelText(const char* text, char* head, char* tail);
// The first CAD model of the key whose file name (after the last '/' or '\')
// equals that of `path`; 13000133 when none.
int DbFindCadModelByFileName(int key, const char* path, int* modelId);
// The first CAD model of the key whose text has the same head as `text`.
int DbFindCadModelByText(int key, const char* text, int* modelId);

// The smallest connector id (0 and *id 0 when there is none); another engine
// result is returned unchanged. A null out gives 13000242 in both.
int DbGetMinConnectorId(int* id);
// One above the largest id in use among elements, MPCs sharing their id
// space, and connectors (1 for an empty model); 0.
int DbGetNextEntityId(int* id);
