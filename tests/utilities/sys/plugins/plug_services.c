/* Fetches service table 11 when loaded and keeps what it saw. */
typedef int (*ServiceCallback)(int version, int type, void*** table);

static int seenStatus = -1;
static void** seenTable = 0;

int SlApiInit(ServiceCallback services) {
  seenStatus = services(1, 11, &seenTable);
  return 0;
}

int plug_seen_status(void) { return seenStatus; }
void** plug_seen_table(void) { return seenTable; }
