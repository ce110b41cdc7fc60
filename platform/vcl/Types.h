#pragma once
// The screen layer's geometry (points, sizes, rectangles with the Windows helpers) and the
// platform's set of a small enumeration.
//
// A rectangle holds Left and Top inside it and Right and Bottom just outside it, as Windows
// has it: Rect(0, 0, 10, 5) covers the pixels 0..9 by 0..4.

#include <cstdint>
#include <initializer_list>

#include "platform/rtl/Types.h"

// A logical palette's handle; 0 for none.
using HPALETTE = std::uintptr_t;

struct TPoint {
  Integer X = 0;
  Integer Y = 0;

  bool operator==(const TPoint&) const = default;
};

struct TSize {
  Integer cx = 0;
  Integer cy = 0;

  bool operator==(const TSize&) const = default;
};

struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;

  Integer Width() const { return Right - Left; }
  Integer Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return {Left, Top}; }
  TPoint BottomRight() const { return {Right, Bottom}; }
  // No pixel inside: zero or negative width or height.
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

  bool operator==(const TRect&) const = default;
};

TPoint Point(Integer x, Integer y);
TSize Size(Integer cx, Integer cy);
TRect Rect(Integer left, Integer top, Integer right, Integer bottom);
TRect Rect(TPoint topLeft, TPoint bottomRight);
// Right and bottom stop at the Integer limits.
TRect Bounds(Integer left, Integer top, Integer width, Integer height);

// Left and top inclusive, right and bottom exclusive.
bool PtInRect(const TRect& rect, TPoint point);
bool IsRectEmpty(const TRect& rect);
bool EqualRect(const TRect& a, const TRect& b);
void SetRect(TRect& rect, Integer left, Integer top, Integer right, Integer bottom);
void SetRectEmpty(TRect& rect);
// Grows by dx, dy on every side (shrinks when negative).
void InflateRect(TRect& rect, Integer dx, Integer dy);
void OffsetRect(TRect& rect, Integer dx, Integer dy);
// The common part; an empty result is Rect(0, 0, 0, 0) and gives false.
bool IntersectRect(TRect& dest, const TRect& a, const TRect& b);
// The smallest rectangle holding both; an empty operand is ignored.
bool UnionRect(TRect& dest, const TRect& a, const TRect& b);
TPoint CenterPoint(const TRect& rect);

// A set of an enumeration of at most 32 values, as the platform's "set of" types.
template <class E>
class TSet {
 public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E item : items) FBits |= Bit(item);
  }

  constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TSet& Include(E item) {
    FBits |= Bit(item);
    return *this;
  }
  constexpr TSet& Exclude(E item) {
    FBits &= ~Bit(item);
    return *this;
  }
  constexpr std::uint32_t Bits() const { return FBits; }

  friend constexpr TSet operator+(TSet a, TSet b) { return FromBits(a.FBits | b.FBits); }
  friend constexpr TSet operator-(TSet a, TSet b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr TSet operator*(TSet a, TSet b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(TSet a, TSet b) { return a.FBits == b.FBits; }

 private:
  static constexpr std::uint32_t Bit(E item) { return std::uint32_t{1} << static_cast<unsigned>(item); }
  static constexpr TSet FromBits(std::uint32_t bits) {
    TSet set;
    set.FBits = bits;
    return set;
  }

  std::uint32_t FBits = 0;
};
