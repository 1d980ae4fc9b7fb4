/*
 * Turns words such as "raise=10-20:5" into checked steps and applies a list of them to a terrain
 * block. ParseShapeStep finds the form by the name before '=', lets Read take the numbers through
 * a Reader, then checks the limits that depend on the kind. ShapeBlock repeats none of those
 * checks, so it relies on steps that already keep them. It runs the steps in order on one 16-bit
 * working copy of the heights and narrows the result to bytes at the end.
 */
#include "marlterrain/shape.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "formats/terrain_shapes.h"

namespace marl {
namespace {

constexpr int kLastColumn = kColumns - 1;

struct Form {
  std::string_view name;
  ShapeKind kind;
  std::string_view pattern;  // for the message
};

// Each pattern is shown when Read refuses the text, so it has to agree with what Read accepts for
// the same kind.
constexpr Form kForms[] = {
    {"fill", ShapeKind::kFill, "fill=A-B:H"},
    {"line", ShapeKind::kLine, "line=A:H-B:H"},
    {"ramp", ShapeKind::kRamp, "ramp=A-B"},
    {"smooth", ShapeKind::kSmooth, "smooth=A-B[:TIMES]"},
    {"copy", ShapeKind::kCopy, "copy=A-B@C"},
    {"mirror", ShapeKind::kMirror, "mirror=A-B"},
    {"raise", ShapeKind::kRaise, "raise=A-B:N"},
};

// Reads the word's text from its start, one piece at a time.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Takes a leading sign only when `sign` is set; other numbers can't come out negative, which is
  // why Column and Height test just the upper bound. On false a sign may already be consumed, so
  // the caller has to give up rather than try another piece.
  bool Number(int& value, bool sign = false) {
    bool negative = false;
    if (sign && !text_.empty() && (text_.front() == '-' || text_.front() == '+')) {
      negative = text_.front() == '-';
      text_.remove_prefix(1);
    }
    std::size_t digits = 0;
    long long v = 0;
    while (digits < text_.size() && text_[digits] >= '0' && text_[digits] <= '9') {
      // Stops growing at nine digits so the value fits an int, yet the loop still consumes the
      // rest: 12345678901 reads as 123456789, still far above the 255 a height may be.
      if (v < 100000000) v = v * 10 + (text_[digits] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    text_.remove_prefix(digits);
    value = static_cast<int>(negative ? -v : v);
    return true;
  }
  bool Take(char c) {
    if (text_.empty() || text_.front() != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  bool Ended() const { return text_.empty(); }

 private:
  std::string_view text_;
};

bool Column(int column, std::string& reason) {
  if (column <= kLastColumn) return true;
  reason = "column " + std::to_string(column) + " is outside 0 to " + std::to_string(kLastColumn);
  return false;
}

bool Height(int height, std::string& reason) {
  if (height <= 255) return true;
  reason = "height " + std::to_string(height) + " is outside 0 to 255";
  return false;
}

// The step's numbers after "NAME=", by its form; false when the text has another shape.
bool Read(Reader& r, ShapeStep& s) {
  // The && chains take the pieces from left to right and stop at the first mismatch.
  // "line=10:50-20:90" gives first 10, value 50, last 20 and end_height 90; Ended refuses trailing
  // text.
  switch (s.kind) {
    case ShapeKind::kLine:
      return r.Number(s.first) && r.Take(':') && r.Number(s.value) && r.Take('-') &&
             r.Number(s.last) && r.Take(':') && r.Number(s.end_height) && r.Ended();
    case ShapeKind::kFill:
      return r.Number(s.first) && r.Take('-') && r.Number(s.last) && r.Take(':') &&
             r.Number(s.value) && r.Ended();
    case ShapeKind::kSmooth:
      // Stays 1 when ":TIMES" is left out; a colon with no digits after it is refused.
      s.value = 1;
      return r.Number(s.first) && r.Take('-') && r.Number(s.last) &&
             (r.Ended() || (r.Take(':') && r.Number(s.value) && r.Ended()));
    case ShapeKind::kCopy:
      return r.Number(s.first) && r.Take('-') && r.Number(s.last) && r.Take('@') &&
             r.Number(s.value) && r.Ended();
    case ShapeKind::kRaise:
      return r.Number(s.first) && r.Take('-') && r.Number(s.last) && r.Take(':') &&
             r.Number(s.value, true) && r.Ended();
    case ShapeKind::kRamp:
    case ShapeKind::kMirror:
      return r.Number(s.first) && r.Take('-') && r.Number(s.last) && r.Ended();
  }
  return false;
}

}  // namespace

bool ParseShapeStep(std::string_view text, ShapeStep& step, std::string& reason) {
  const auto equals = text.find('=');
  const auto name = text.substr(0, equals);
  const Form* form = nullptr;
  for (const Form& f : kForms)
    if (f.name == name) form = &f;
  // Without '=' the name is the whole text, so a bare "fill" matches a form and needs the second
  // test; npos + 1 below would wrap to 0 and read the name as numbers.
  if (form == nullptr || equals == std::string_view::npos) {
    reason = "not a step (fill, line, ramp, smooth, copy, mirror or raise, then =)";
    return false;
  }
  // Filled apart from the caller's `step`, which is assigned only once every check has passed.
  ShapeStep s;
  s.kind = form->kind;
  Reader reader(text.substr(equals + 1));
  if (!Read(reader, s)) {
    reason = "not of the form " + std::string(form->pattern);
    return false;
  }
  if (!Column(s.first, reason) || !Column(s.last, reason)) return false;
  switch (s.kind) {
    case ShapeKind::kLine:
      if (!Height(s.end_height, reason)) return false;
      // A line keeps its first end's height in `value`, just as a fill keeps its height, so the
      // next check serves both.
      [[fallthrough]];
    case ShapeKind::kFill:
      if (!Height(s.value, reason)) return false;
      break;
    case ShapeKind::kSmooth:
      if (s.value < 1 || s.value > kMostSmoothPasses) {
        reason = "smooths 1 to " + std::to_string(kMostSmoothPasses) + " times, not " +
                 std::to_string(s.value);
        return false;
      }
      break;
    case ShapeKind::kCopy:
      if (!Column(s.value, reason)) return false;
      break;
    case ShapeKind::kRaise:
      if (s.value < -255 || s.value > 255) {
        reason = "raises by -255 to 255, not " + std::to_string(s.value);
        return false;
      }
      break;
    case ShapeKind::kRamp:
    case ShapeKind::kMirror:
      break;
  }
  step = s;
  return true;
}

formats::Block ShapeBlock(const formats::Block& block, std::span<const ShapeStep> steps,
                          const formats::Block* other) {
  // Wider than the block's bytes and signed, so a sum or a negative change fits while a step is
  // worked out.
  std::array<std::int16_t, kColumns> heights{};
  std::copy(block.begin(), block.end(), heights.begin());
  std::array<std::int16_t, kColumns> source{};
  if (other != nullptr) std::copy(other->begin(), other->end(), source.begin());
  for (const ShapeStep& s : steps) {
    const auto range = formats::RangeOf(s.first, s.last);
    switch (s.kind) {
      case ShapeKind::kFill:
        formats::Fill(heights, range, s.value);
        break;
      case ShapeKind::kLine:
        // Takes the ends as written, not the range, because each height belongs to its own end.
        formats::DrawLine(heights, s.first, s.value, s.last, s.end_height);
        break;
      case ShapeKind::kRamp:
        formats::Ramp(heights, range);
        break;
      case ShapeKind::kSmooth:
        for (int pass = 0; pass < s.value; ++pass) formats::Smooth(heights, range);
        break;
      case ShapeKind::kCopy:
        // With `other` given, copies read its unshaped heights however many steps ran before;
        // otherwise they read the working heights.
        formats::Paste(heights, s.value,
                       formats::CopyRange(other != nullptr ? source : heights, range));
        break;
      case ShapeKind::kMirror:
        formats::Mirror(heights, range);
        break;
      case ShapeKind::kRaise:
        formats::Raise(heights, range, s.value, 0, 255);
        break;
    }
  }
  formats::Block shaped{};
  // The cast keeps just the low eight bits, so 256 would become 0; heights have to be within 0 to
  // 255 by now.
  std::transform(heights.begin(), heights.end(), shaped.begin(),
                 [](std::int16_t h) { return static_cast<std::uint8_t>(h); });
  return shaped;
}

}  // namespace marl
