#pragma once
// Little-endian encoding of the fields of stored records.
#include <cstdint>
#include <cstring>

#include "core/vector.h"

inline void put_le_i32(unsigned char* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline int32_t get_le_i32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

inline void put_le_f64(unsigned char* p, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline double get_le_f64(const unsigned char* p) {
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p[i]) << (8 * i);
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

inline void put_le_vec3(unsigned char* p, const VEC3& v) {
  put_le_f64(p, v.x);
  put_le_f64(p + 8, v.y);
  put_le_f64(p + 16, v.z);
}

inline VEC3 get_le_vec3(const unsigned char* p) {
  VEC3 v;
  v.x = get_le_f64(p);
  v.y = get_le_f64(p + 8);
  v.z = get_le_f64(p + 16);
  return v;
}

inline void put_le_u32(unsigned char* p, uint32_t u) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

inline uint32_t get_le_u32(const unsigned char* p) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(p[i]) << (8 * i);
  return u;
}

inline void put_le_f32(unsigned char* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  put_le_u32(p, u);
}

inline float get_le_f32(const unsigned char* p) {
  uint32_t u = get_le_u32(p);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}
