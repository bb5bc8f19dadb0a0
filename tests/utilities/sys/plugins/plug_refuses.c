/* A library whose SlApiInit fails. */
typedef int (*ServiceCallback)(int version, int type, void*** table);

int SlApiInit(ServiceCallback services) {
  (void)services;
  return 1;
}

int plug_answer(void) { return 7; }
