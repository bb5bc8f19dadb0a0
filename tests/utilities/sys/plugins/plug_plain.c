/* A library without SlApiInit. */
int plug_answer(void) { return 42; }
