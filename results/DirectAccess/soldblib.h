// Routines of the solver database library, absent from this program. The
// file and paging routines write a list-directed stub record on standard
// output, and those with a status argument set it to -1; the string and
// memory routines write a stub line on standard output and return the number
// of characters written.
#pragma once

void closgr();
void dicent();
void pagclr();
void dbclos(int* status);
void dbopen(int* status);
void dbvald(int* status);
void dicrdr(int* status);
void openr(int* status);
void opens(int* status);
void opensq(int* status);
void pagcfg(int* status);
void pagcfgx(int* status);
void readr(int* status);
void reads(int* status);
void readsq(int* status);

int utfree();
int utrloc();
int cpya4str();
int cpystra4();
int Check_DBset();
