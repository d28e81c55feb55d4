// The exporters' short paths for numbers: rounding to DECIMALS through whole
// units of the last place, the digit writers, and the cache of recent texts,
// each against the general path it stands in for.
#include "render/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "render/exchange_export.h"
#include "model/visitors.h"
#include "render/pov_writer.h"
#include "shell/startup.h"

namespace {

// Restores DECIMALS after a test that changes it.
struct SavedDecimals {
  int saved = decimals;
  ~SavedDecimals() { decimals = saved; }
};

// Values of every size, values already rounded to a few places, exact ties
// in the last decimal kept and values one step of the double either side of
// them, for one DECIMALS value d.
std::vector<double> values_near_ties(int d, std::mt19937_64& random) {
  std::vector<double> values = {0.0,       -0.0,    0.5,          1.5,      2.5,       -2.5,     0.125,
                                0.375,     1.005,   0.1234565,    623.873,  299.904,   -0.434,   1e-7,
                                -1e-7,     1e15,    1e15 + 0.25,  4.5e15,   1e16,      1e-300,   5e-324,
                                1.7e308,   123456.7890125, 999999.5, 9999995.0, 0.000099999995};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double p = std::pow(10.0, d);
  for (int i = 0; i < 4000; ++i) {
    const double magnitude = std::pow(10.0, static_cast<int>(random() % 24) - 8);
    const double v = (unit(random) - 0.5) * magnitude;
    values.push_back(v);
    // A tie in the first dropped decimal, and its neighbours.
    const double tie = (std::floor(v * p) + 0.5) / p;
    values.push_back(tie);
    values.push_back(std::nextafter(tie, 1e300));
    values.push_back(std::nextafter(tie, -1e300));
    // A value with few decimals, as models and CAD files hold them.
    values.push_back(std::round(v * 1000.0) / 1000.0);
  }
  return values;
}

// The short path agrees with the long-double path wherever it answers, and
// answers for the ordinary values: those of a grid, or of a file with three
// decimals.
TEST(OutputUnits, AgreeWithTheGeneralRounding) {
  SavedDecimals saved;
  std::mt19937_64 random(15);
  for (int d = -2; d <= 17; ++d) {
    decimals = d;
    int answered = 0, asked = 0;
    for (double v : values_near_ties(d, random)) {
      OUTPUT_UNITS u;
      ++asked;
      if (!output_units(v, u)) {
        EXPECT_EQ(std::bit_cast<uint64_t>(round_for_output(v)), std::bit_cast<uint64_t>(round_for_output_general(v)));
        continue;
      }
      ++answered;
      const double general = round_for_output_general(v);
      ASSERT_EQ(std::bit_cast<uint64_t>(u.value), std::bit_cast<uint64_t>(general))
          << std::hexfloat << v << " DECIMALS " << d;
      ASSERT_LE(u.units, 1000000000000000ull);
      ASSERT_EQ(u.value, (u.negative ? -1.0 : 1.0) * static_cast<double>(u.units) / std::pow(10.0, u.places));
      ASSERT_EQ(std::bit_cast<uint64_t>(round_for_output(v)), std::bit_cast<uint64_t>(general));
    }
    if (d < 0) {
      EXPECT_EQ(answered, 0);
    }
    EXPECT_GT(asked, answered);  // the ties were left to the general path
  }
  decimals = 6;
  // A grid of three decimals: hardly a value is left to the general path.
  int grid_answered = 0;
  for (int i = 0; i < 10000; ++i) {
    OUTPUT_UNITS u;
    const double v = i * 0.001 - 5.0;
    if (output_units(v, u)) {
      ++grid_answered;
      ASSERT_EQ(u.value, round_for_output_general(v)) << v;
    }
  }
  EXPECT_GT(grid_answered, 9900);
  const struct {
    double value;
    uint64_t units;
    bool negative;
  } known[] = {{623.873, 623873000, false}, {-0.434, 434000, true}, {-1e-7, 0, false}, {1e9 - 0.5, 999999999500000, false}};
  for (const auto& k : known) {
    OUTPUT_UNITS u;
    ASSERT_TRUE(output_units(k.value, u)) << k.value;
    EXPECT_EQ(u.units, k.units) << k.value;
    EXPECT_EQ(u.negative, k.negative) << k.value;
    EXPECT_EQ(u.places, 6);
  }
  OUTPUT_UNITS u;
  EXPECT_FALSE(output_units(0.1234565, u));  // a tie: the general path settles it
  EXPECT_FALSE(output_units(std::nan(""), u));
  EXPECT_FALSE(output_units(1e10, u));  // 16 digits of units
}

// Scene and DXF numbers through the short paths are exactly the texts of
// the general ones: "%g" and std::to_chars of the value round_for_output
// gives by long double.
TEST(OutputUnits, SceneAndDxfTextsAreThoseOfTheGeneralPath) {
  SavedDecimals saved;
  std::mt19937_64 random(16);
  for (int d = -2; d <= 17; ++d) {
    decimals = d;
    for (double v : values_near_ties(d, random)) {
      const double rounded = round_for_output_general(v);
      char want[400], got[400];
      std::snprintf(want, sizeof want, "%g", rounded);
      const int length = format_rounded_pov_number(got, v);
      ASSERT_STREQ(got, want) << std::hexfloat << v << " DECIMALS " << d;
      ASSERT_EQ(length, static_cast<int>(std::strlen(want)));
      const auto r = std::to_chars(want, want + sizeof want, rounded, std::chars_format::fixed);
      ASSERT_EQ(std::string(got, format_dxf_number(got, got + sizeof got, v)), std::string(want, r.ptr))
          << std::hexfloat << v << " DECIMALS " << d;
    }
  }
}

// The scene's vectors go through a cache of texts found by the units a
// value rounds to: every text is still "%g" of the general rounding, for
// neighbours on either side of a tie (units apart), values the short path
// gives up on, both signs of values that round to 0, and after DECIMALS
// changes. Each value is written twice, the second time from the cache.
TEST(OutputUnits, SceneVectorsThroughTheCacheAreThoseOfTheGeneralPath) {
  SavedDecimals saved;
  std::mt19937_64 random(15);
  for (int d : {6, 2, 6, 0, -1, 15, 17}) {
    decimals = d;
    std::vector<double> values = values_near_ties(d, random);
    for (double v : {1e-7, -1e-7, 4e-7, -4e-7, 6e-7, -6e-7}) values.push_back(v);
    while (values.size() % 3 != 0) values.push_back(0.0);
    std::string want;
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < values.size(); i += 3) {
        char text[200];
        std::snprintf(text, sizeof text, "<%g, %g, %g>", round_for_output_general(values[i]),
                      round_for_output_general(values[i + 1]), round_for_output_general(values[i + 2]));
        want += text;
      }
    export_file = std::tmpfile();
    ASSERT_NE(export_file, nullptr);
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < values.size(); i += 3) write_pov_vector(VEC3{values[i], values[i + 1], values[i + 2]});
    std::string got(static_cast<size_t>(std::ftell(export_file)), '\0');
    std::rewind(export_file);
    ASSERT_EQ(std::fread(got.data(), 1, got.size(), export_file), got.size());
    std::fclose(export_file);
    export_file = nullptr;
    ASSERT_EQ(got.size(), want.size()) << "DECIMALS " << d;
    for (size_t at = 0; at < got.size(); at = got.find('<', at + 1))
      ASSERT_EQ(got.compare(at, got.find('>', at) + 1 - at, want, at, want.find('>', at) + 1 - at), 0)
          << "DECIMALS " << d << " at " << at << ": " << got.substr(at, 60) << " want " << want.substr(at, 60);
  }
}

// The digit writers at the ends of their ranges, against printf.
TEST(NumberText, DigitWritersMatchPrintf) {
  const uint64_t wholes[] = {0, 1, 9, 10, 99, 100, 1234, 99999999, 100000000, 123456789012345ull,
                             9007199254740993ull, 18446744073709551615ull};
  for (uint64_t v : wholes) {
    char want[32], got[48];
    std::snprintf(want, sizeof want, "%llu", static_cast<unsigned long long>(v));
    EXPECT_EQ(std::string(got, number_text::put_whole(got, v)), want);
    EXPECT_EQ(std::string(got, number_text::put_unsigned(got, v)), want);
    EXPECT_EQ(number_text::digit_count(v), static_cast<int>(std::strlen(want)));
  }
  // Fractions of 1 to 12 places: leading zeros kept, trailing ones dropped.
  const struct {
    uint64_t part;
    int count;
    const char* text;
  } fractions[] = {{5, 1, "5"},          {50, 2, "5"},           {1, 8, "00000001"}, {10000000, 8, "1"},
                   {12345678, 8, "12345678"}, {120, 6, "00012"}, {1, 9, "000000001"}, {100000000, 9, "1"},
                   {405000000000, 12, "405"}, {7, 3, "007"}};
  for (const auto& f : fractions) {
    char got[48];
    EXPECT_EQ(std::string(got, number_text::put_fraction_trimmed(got, f.part, f.count)), f.text);
  }
  for (int count = 1; count <= 8; ++count) {
    char want[32], got[48];
    std::snprintf(want, sizeof want, "%0*d", count, 7);
    EXPECT_EQ(std::string(got, number_text::put_short_digits(got, 7, count)), want);
  }
  for (uint64_t v : {0ull, 999999999999999ull, 123456789ull, 1000000000000000ull})
    for (uint64_t d : {1ull, 10ull, 1000ull, 999999937ull, 1000000000ull}) {
      uint64_t whole, part;
      number_text::split(v, d, whole, part);
      EXPECT_EQ(whole, v / d) << v << " / " << d;
      EXPECT_EQ(part, v % d) << v << " % " << d;
    }
}

// The cache gives each value its own text, values that share a slot
// included, and makes texts anew under a new tag.
TEST(NumberText, CacheKeepsTextsApartAndFollowsTheTag) {
  static number_text::NumberTextCache cache;  // large: not on the stack
  int made = 0;
  auto format = [&](char* out, double v) {
    ++made;
    return out + std::snprintf(out, 40, "%.17g", v);
  };
  // Ten times the slots: many values land on one slot and push each other out.
  std::vector<double> values;
  for (int i = 0; i < 40960; ++i) values.push_back(i * 0.25 - 3.0);
  values.push_back(-0.0);
  values.push_back(0.0);
  values.push_back(-1.2345678901234567e-300);  // a text longer than a slot holds
  for (int round = 0; round < 2; ++round)
    for (double v : values) {
      char got[64], want[64];
      const std::string text(got, cache.put(got, v, 1, format));
      std::snprintf(want, sizeof want, "%.17g", v);
      ASSERT_EQ(text, want) << v;
    }
  char got[64];
  cache.put(got, 2.5, 1, format);
  made = 0;
  cache.put(got, 2.5, 1, format);
  EXPECT_EQ(made, 0);  // kept
  cache.put(got, 2.5, 2, format);
  EXPECT_EQ(made, 1);  // a new tag
  cache.put(got, -1.2345678901234567e-300, 2, format);
  cache.put(got, -1.2345678901234567e-300, 2, format);
  EXPECT_EQ(made, 3);  // too long to keep
}

}  // namespace
