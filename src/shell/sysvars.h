#pragma once
// The system variable table: settings reached by name, exchanged through a
// small area that holds one value of each kind.
#include <cstdint>
#include "core/vector.h"

// Kinds of variable (var_type).
enum { VAR_DOUBLE = 1, VAR_INT = 2, VAR_TEXT = 4, VAR_VECTOR = 8 };

extern int32_t var_int;
extern double var_double;
extern char var_text[100];
extern VEC3 var_vector;
extern int32_t var_type;

// All return 1 on success, 0 for an unknown name, a read-only variable or a
// value of a kind that does not fit.
int access_variable(const char* name, int get);
int get_var_int(const char* name, int& value);
int get_var_double(const char* name, double& value);
// text receives at most 99 characters and a NUL (100 bytes).
int get_var_text(const char* name, char* text);
int get_var_vector(const char* name, VEC3& v);
int set_var_int(const char* name, int& value);
int set_var_double(const char* name, double& value);
int set_var_vector(const char* name, VEC3& v);
