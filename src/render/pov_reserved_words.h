#pragma once
// 1 when name is a word of the ray tracer's scene language (case counts).
int is_pov_reserved_word(const char* name);
// 1 when a texture of the scene can't take name: a word of the language, a
// macro of colors.inc or textures.inc, or one of the scene's own object
// declarations (H<number>_Sphere and the like).
int is_pov_taken_name(const char* name);
