#pragma once
// Decimal digits of unsigned integers, two at a time, for the writers that
// turn many numbers into text (scene, DXF and RAW export).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace number_text {

inline constexpr char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint64_t POWERS_OF_TEN[20] = {1ull,
                                               10ull,
                                               100ull,
                                               1000ull,
                                               10000ull,
                                               100000ull,
                                               1000000ull,
                                               10000000ull,
                                               100000000ull,
                                               1000000000ull,
                                               10000000000ull,
                                               100000000000ull,
                                               1000000000000ull,
                                               10000000000000ull,
                                               100000000000000ull,
                                               1000000000000000ull,
                                               10000000000000000ull,
                                               100000000000000000ull,
                                               1000000000000000000ull,
                                               10000000000000000000ull};

// The number of decimal digits of v (1 for 0).
inline int digit_count(uint64_t v) {
  v |= 1;  // the same count, and 1 for 0
  const int guess = (std::bit_width(v) * 1233) >> 12;  // log10 from log2, at most one short
  return guess + (v >= POWERS_OF_TEN[guess] ? 1 : 0);
}

// whole = v / d and part = v % d for v below 2^53, through the floating-point
// divider (a 64-bit integer division by a divisor not known when compiling
// takes several times as long); the quotient is put right when rounded up.
inline void split(uint64_t v, uint64_t d, uint64_t& whole, uint64_t& part) {
  uint64_t w = static_cast<uint64_t>(static_cast<double>(v) / static_cast<double>(d));
  if (w * d > v) --w;
  whole = w;
  part = v - w * d;
}

// The last `count` digits of v, leading zeros included, at out; the end.
inline char* put_digits(char* out, uint64_t v, int count) {
  char* const end = out + count;
  char* p = end;
  for (; count >= 2; count -= 2, v /= 100) {
    p -= 2;
    std::memcpy(p, DIGIT_PAIRS + 2 * (v % 100), 2);
  }
  if (count) *--p = static_cast<char>('0' + v % 10);
  return end;
}

// The digits of v without leading zeros ("0" for 0); the end.
inline char* put_unsigned(char* out, uint64_t v) { return put_digits(out, v, digit_count(v)); }

// The eight decimal digits of v < 10^8, leading zeros included, as the
// bytes of a word in the order they are written (the first digit in the
// lowest byte on this little-endian machine), all lanes at once.
inline uint64_t eight_digits(uint32_t v) {
  const uint64_t high = v / 10000, low = v - high * 10000;
  uint64_t lanes = high | (low << 32);  // four digits a lane
  const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Full;
  lanes = hundreds | ((lanes - hundreds * 100) << 16);  // two digits a lane
  const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Full;
  lanes = tens | ((lanes - tens * 10) << 8);  // one digit a lane
  return lanes | 0x3030303030303030ull;
}

// The digits of v without leading zeros ("0" for 0), 8 bytes of room past
// the start at least; the end.
inline char* put_whole(char* out, uint64_t v) {
  if (v >= 100000000) return put_unsigned(out, v);
  const uint64_t word = eight_digits(static_cast<uint32_t>(v));
  const int leading = v == 0 ? 7 : std::countr_zero(word - 0x3030303030303030ull) / 8;
  const uint64_t shifted = word >> (8 * leading);
  std::memcpy(out, &shifted, 8);
  return out + 8 - leading;
}

// The `count` digits of part < 10^count (leading zeros kept) without their
// trailing zeros, part not 0; 8 bytes of room at least; the end.
inline char* put_fraction_trimmed(char* out, uint64_t part, int count) {
  if (count > 8) {
    char* end = put_digits(out, part, count);
    while (end[-1] == '0') --end;
    return end;
  }
  const uint64_t word = eight_digits(static_cast<uint32_t>(part)) >> (8 * (8 - count));
  std::memcpy(out, &word, 8);
  // The zero bytes at the top are the trailing zeros and the room past count.
  const uint64_t values = word - (0x3030303030303030ull >> (8 * (8 - count)));
  return out + 8 - std::countl_zero(values) / 8;
}

// The `count` digits of v < 10^count, count 1 to 8, leading zeros kept;
// 8 bytes of room; the end.
inline char* put_short_digits(char* out, uint64_t v, int count) {
  const uint64_t word = eight_digits(static_cast<uint32_t>(v)) >> (8 * (8 - count));
  std::memcpy(out, &word, 8);
  return out + count;
}

// Texts made lately, kept by a key in a table of 2^SLOT_BITS slots of
// SLOT_BYTES bytes, one slot a key (a new text pushes out the one before),
// each with an extra value made along with the text. A model repeats its
// coordinates (a corner of a mesh is a corner of several faces, a grid
// repeats its rows and columns), and copying a text is much quicker than
// making it again.
template <class KEY, class EXTRA, std::size_t SLOT_BYTES, int SLOT_BITS>
class TextCache {
  static constexpr std::size_t EXTRA_BYTES = std::is_empty_v<EXTRA> ? 0 : sizeof(EXTRA);

 public:
  // Longer texts are not kept; a kept text is copied at this fixed size, so
  // writers leave this much room.
  static constexpr int TEXT_ROOM = static_cast<int>(SLOT_BYTES - sizeof(KEY) - EXTRA_BYTES - 1);

  // The text of key at out and its extra in extra, made by make(out, extra)
  // -> end when not kept; the end. The top bits of hash (the key's) choose
  // the slot. `tag` is what else the texts depend on: a new tag empties the
  // cache.
  template <class MAKE>
  char* put(char* out, const KEY& key, uint64_t hash, int tag, EXTRA& extra, MAKE&& make) {
    if (tag != tag_) clear(tag);
    SLOT& slot = slots_[hash >> (64 - SLOT_BITS)];
    if (slot.length != 0 && slot.key == key) {
      std::memcpy(out, slot.text, TEXT_ROOM);
      extra = slot.extra;
      return out + slot.length;
    }
    char* const end = make(out, extra);
    const auto length = end - out;
    if (length > 0 && length <= TEXT_ROOM) {
      slot.key = key;
      slot.extra = extra;
      slot.length = static_cast<unsigned char>(length);
      std::memcpy(slot.text, out, static_cast<std::size_t>(length));
    }
    return end;
  }

  void clear(int tag) {
    for (SLOT& slot : slots_) slot.length = 0;
    tag_ = tag;
  }

 private:
  struct SLOT {
    KEY key;
    [[no_unique_address]] EXTRA extra;
    char text[TEXT_ROOM];
    unsigned char length;  // 0 for an empty slot
  };
  static_assert(sizeof(SLOT) == SLOT_BYTES);
  SLOT slots_[std::size_t{1} << SLOT_BITS] = {};
  int tag_ = 0;
};

// The texts of numbers formatted lately, found by the bits of the value.
class NumberTextCache {
  struct NONE {};
  TextCache<uint64_t, NONE, 32, 12> texts_;

 public:
  static constexpr int TEXT_ROOM = decltype(texts_)::TEXT_ROOM;

  // The text of v at out, made by format(out, v) -> end when not kept; the
  // end. `tag` as for TextCache (DECIMALS).
  template <class FORMAT>
  char* put(char* out, double v, int tag, FORMAT&& format) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    NONE none;
    return texts_.put(out, bits, bits * 0x9E3779B97F4A7C15ull, tag, none,
                      [&](char* o, NONE&) { return format(o, v); });
  }
};

}  // namespace number_text
