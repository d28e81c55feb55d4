#pragma once
// 1 when name is a word of the ray tracer's scene language (case counts).
int is_pov_reserved_word(const char* name);
