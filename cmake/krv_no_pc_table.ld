/* Drops libFuzzer's table of the libraries' edges (two words per edge) from a program's image. */
SECTIONS { /DISCARD/ : { *(__sancov_pcs) } } INSERT AFTER .bss;
