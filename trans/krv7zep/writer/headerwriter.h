// Job header of the FEM file: the IDENT card, the DATE card with the host
// texts, the job's TEXT card with the load-case legend and the TDLOAD cards.
#pragma once

class zepstream;

// IDENT with the superelement number read backwards from the digits that
// end the name before its four-character extension; nothing for a null name.
void writeIdent(zepstream& stream, const char* femFileName);
// The same card, numbered by the characters after the name's last 'T'.
void writeIdentAfterT(zepstream& stream, const char* femFileName);
// DATE, TEXT and TDLOAD cards of the current job's parameter set.
void writeJobInformation(const char* jobName, zepstream& stream);

// Host text of "COMPUTER", "INSTALLATION", "USER" or "ACCOUNT", cut or
// blank-padded to width characters; out must hold width + 1. -1 (out
// untouched) for another key.
int hostInformation(const char* key, char* out, int width);
// Sources of the host texts; each out holds at least 20 characters.
int operatingSystemName(char* out);
int computerName(char* out);
// 0 with the system's user name, 1 with "Unknown".
int userName(char* out);
int accountName(char* out);
