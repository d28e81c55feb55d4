#pragma once
// The modal editors of the parts of a texture: TRANS.DLG, NORMAL.DLG,
// PIGMENT.DLG, COLORMAP.DLG and FINISH.DLG. Each works on a copy that OK
// writes back; 1 after OK, 0 otherwise.
#include "render/texture_maker.h"

int edit_tex_transform(TEX_TRANSFORM& transform);
int edit_tex_normal(TEX_NORMAL& normal);
int edit_tex_pigment(TEX_PIGMENT& pigment);
int edit_color_map(TEX_PIGMENT& pigment);
int edit_tex_finish(TEX_FINISH& finish);

int load_transform_dialog(DIALOG& dialog, const TEX_TRANSFORM& transform);
int load_normal_dialog(DIALOG& dialog, const TEX_NORMAL& normal);
int load_pigment_dialog(DIALOG& dialog, const TEX_PIGMENT& pigment);
int load_color_map_dialog(DIALOG& dialog, const TEX_PIGMENT& pigment);
void show_normal_kind(DIALOG& dialog, int kind);
void show_pigment_kind(DIALOG& dialog, int kind);
void show_pattern_kind(DIALOG& dialog, int pattern);
void show_color_map_entry(DIALOG& dialog, const TEX_PIGMENT& pigment, int n);

// The number rules of the editors' inputs.
float parse_color_component(const char* text);
double parse_absolute(const char* text);
double parse_signed(const char* text);
int parse_whole(const char* text);
int parse_truncated(const char* text);
int parse_octaves(const char* text);
// "%3.4f" into one shared buffer, valid until the next call.
const char* format_float(double value);
