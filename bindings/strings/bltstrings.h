// The six string built-ins of the command language (string_to_lower_case,
// string_pattern, str_pattern, sys_uneval_assign, sys_evaluate_value_uneval,
// sys_expand_dynamic_add) belong to the interpreter, whose start-up
// registers them (SmBltStringsRegister); these are the hosts' forms.
#pragma once

// Registers the six names in order; names already present are reported as
// duplicates (7000138) and keep their first registration.
void BltStringsRegisterRows();
// Adds a registrar that registers the six whenever a made-afresh registry
// lacks one of them (the interpreter's start-up has them already).
void BltStringsRegister();
