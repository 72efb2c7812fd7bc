#include "richtext/document.hpp"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tintweave::richtext {
namespace {

constexpr std::uint32_t modelled_effects = cfe_bold | cfe_italic | cfe_underline | cfe_strikeout | cfe_autocolor;
constexpr std::size_t face_capacity = std::size(char_format{}.szFaceName);

// Writes `text` at `start` as the control stores it: each CR LF pair, lone
// CR and lone LF becomes one u'\r'. Copied as it is scanned, since the
// renderer's runs are short; never more units than the text's, which is
// the room there must be. Returns how many were written. Inlined, as the
// call cost a good part of what a short run's copy does.
[[gnu::always_inline]] inline std::size_t copy_stored(char16_t* const start, wide_view text) {
  char16_t* p = start;
  const char16_t* u = text.data();
  const char16_t* const end = u + text.size();
  const auto put_break = [&] {
    *p++ = u'\r';
    u += *u == u'\r' && u + 1 != end && u[1] == u'\n' ? 2 : 1;
  };
#ifdef __SSE2__
  // Eight units at a time, then four, stored whole: units past a break are
  // written over after it, and p never runs ahead of u.
  const __m128i cr = _mm_set1_epi16(u'\r');
  const __m128i lf = _mm_set1_epi16(u'\n');
  const auto take = [&](__m128i v, std::ptrdiff_t units) {
    // A half-loaded vector's upper half is zeros, never a break.
    const auto breaks =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf))));
    if (breaks == 0) {
      u += units;
      p += units;
      return;
    }
    const auto before = static_cast<std::ptrdiff_t>(std::countr_zero(breaks) / 2);
    u += before;
    p += before;
    put_break();
  };
  while (end - u >= 8) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    take(v, 8);
  }
  if (end - u >= 4) {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    take(v, 4);
  }
#endif
  // Most units lie above both breaks: one test each.
  while (u != end) {
    if (*u > u'\r' || (*u != u'\r' && *u != u'\n')) {
      *p++ = *u++;
    } else {
      put_break();
    }
  }
  return static_cast<std::size_t>(p - start);
}

void copy_face(char16_t (&to)[face_capacity], wide_view name) {
  std::fill(std::copy(name.begin(), name.end(), to), to + face_capacity, u'\0');
}

// The effect bits that a change with this dwMask sets. CFE_AUTOCOLOR
// belongs to the colour: without it crTextColor would be ignored, so it
// travels with CFM_COLOR rather than with an effect bit.
std::uint32_t effects_of_mask(std::uint32_t mask) {
  return (mask & cfm_bold ? cfe_bold : 0) | (mask & cfm_italic ? cfe_italic : 0) |
         (mask & cfm_underline ? cfe_underline : 0) | (mask & cfm_strikeout ? cfe_strikeout : 0) |
         (mask & cfm_color ? cfe_autocolor : 0);
}

// Whether apply_format(format, change) equals the normalised `format`,
// without building the result. Inlined, as the rest of a run's insertion.
[[gnu::always_inline]] inline bool changes_nothing(const char_format& format, const char_format& change) {
  const std::uint32_t mask = change.dwMask;
  return ((format.dwEffects ^ change.dwEffects) & effects_of_mask(mask)) == 0 &&
         (!(mask & cfm_color) || format.crTextColor == change.crTextColor) &&
         (!(mask & cfm_size) || format.yHeight == change.yHeight) &&
         (!(mask & cfm_charset) || format.bCharSet == change.bCharSet) &&
         (!(mask & cfm_face) || face_name(format) == face_name(change));
}

std::size_t clamp_position(std::int32_t position, std::size_t length) {
  return position < 0 ? length : std::min(static_cast<std::size_t>(position), length);
}

}  // namespace

wide_view face_name(const char_format& format) {
  const wide_view field(format.szFaceName, face_capacity - 1);
  return field.substr(0, field.find(u'\0'));
}

char_format normalise_format(const char_format& format) {
  char_format f{};
  f.cbSize = char_format_size;
  f.dwMask = modelled_mask;
  f.dwEffects = format.dwEffects & modelled_effects;
  f.yHeight = format.yHeight;
  f.crTextColor = format.crTextColor;
  f.bCharSet = format.bCharSet;
  copy_face(f.szFaceName, face_name(format));
  return f;
}

bool same_format(const char_format& a, const char_format& b) {
  return (a.dwEffects & modelled_effects) == (b.dwEffects & modelled_effects) && a.yHeight == b.yHeight &&
         a.crTextColor == b.crTextColor && a.bCharSet == b.bCharSet && face_name(a) == face_name(b);
}

namespace {

// apply_format for a format already normalised, as the document's are.
char_format apply_to_normalised(char_format f, const char_format& change) {
  const std::uint32_t effects = effects_of_mask(change.dwMask);
  f.dwEffects = (f.dwEffects & ~effects) | (change.dwEffects & effects);
  if (change.dwMask & cfm_color) f.crTextColor = change.crTextColor;
  if (change.dwMask & cfm_size) f.yHeight = change.yHeight;
  if (change.dwMask & cfm_charset) f.bCharSet = change.bCharSet;
  if (change.dwMask & cfm_face) copy_face(f.szFaceName, face_name(change));
  return f;
}

}  // namespace

char_format apply_format(const char_format& format, const char_format& change) {
  return apply_to_normalised(normalise_format(format), change);
}

char_format initial_default_format() {
  char_format f{};
  f.dwEffects = cfe_autocolor;
  f.yHeight = 200;
  f.bCharSet = default_charset;
  return normalise_format(f);
}

// The face is left out: a document's runs nearly always share one, and
// hashing its 32 units was a third of interning a format; formats that
// differ in it alone are still told apart by format_equal.
std::size_t document::format_hash::operator()(const char_format& f) const {
  std::size_t h = std::hash<std::uint64_t>{}((std::uint64_t{f.dwEffects} << 32) ^ f.crTextColor);
  const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<std::uint32_t>(f.yHeight));
  mix(f.bCharSet);
  return h;
}

// Both normalised: a face is zero after its name, so the fields compare whole.
bool document::format_equal::operator()(const char_format& a, const char_format& b) const {
  return a.dwEffects == b.dwEffects && a.crTextColor == b.crTextColor && a.yHeight == b.yHeight &&
         a.bCharSet == b.bCharSet && std::equal(std::begin(a.szFaceName), std::end(a.szFaceName), b.szFaceName);
}

document::document() { reset_formats(initial_default_format()); }

void document::check_length(std::size_t removed, std::size_t added) const {
  if (added > std::numeric_limits<position>::max() - (text_.size() - removed)) {
    throw std::length_error("richtext::document: text of 2^32 UTF-16 units or more");
  }
}

document::format_id document::intern(const char_format& normalised) {
  const auto [it, added] = format_ids_.try_emplace(normalised, static_cast<format_id>(formats_.size()));
  if (added) formats_.push_back(normalised);
  return it->second;
}

// Forgets every format but the default; only valid once no run refers to one.
void document::reset_formats(const char_format& new_default) {
  formats_.clear();
  format_ids_.clear();
  tail_changes_.fill({});
  default_id_ = intern(new_default);
}

void document::set_default_format(const char_format& format) {
  default_id_ = intern(apply_to_normalised(formats_[default_id_], format));
}

void document::set_text(wide_view text) {
  check_length(text_.size(), text.size());
  text_.truncate(0);  // keeps the room reserved
  text_.commit(copy_stored(text_.room(text.size()), text));
  runs_.clear();
  // Nothing refers to the old formats any more: dropping them keeps the
  // table from growing over many renderings.
  const char_format kept_default = formats_[default_id_];
  reset_formats(kept_default);
  if (!text_.empty()) runs_.push_back({0, default_id_});
  selection_min_ = selection_max_ = 0;
}

void document::set_selection(char_range range) {
  if (range.cpMin < 0) {
    selection_min_ = selection_max_ = length();
    return;
  }
  std::size_t from = clamp_position(range.cpMin, length());
  std::size_t to = clamp_position(range.cpMax, length());
  if (from > to) std::swap(from, to);
  selection_min_ = from;
  selection_max_ = to;
}

char_range document::selection() const {
  return {static_cast<std::int32_t>(selection_min_), static_cast<std::int32_t>(selection_max_)};
}

const char_format& document::format_at(std::size_t position) const {
  if (position >= length()) throw std::out_of_range("richtext::document::format_at: position past the end");
  return formats_[runs_[run_index_at(position)].format];
}

void document::reserve(std::size_t units) { text_.reserve(units); }

std::vector<format_run> document::runs() const {
  std::vector<format_run> out;
  out.reserve(runs_.size());
  for_each_run([&out](const format_run& r) { out.push_back(r); });
  return out;
}

// The run holding the character at `at` (< length()).
std::size_t document::run_index_at(std::size_t at) const {
  if (at >= runs_.back().start) return runs_.size() - 1;  // the tail, where the renderer works
  const auto after =
      std::upper_bound(runs_.begin(), runs_.end(), at, [](std::size_t p, const run& r) { return p < r.start; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

// Makes a run start at `at` and returns its index; runs_.size() for
// the end of the text.
std::size_t document::split_at(std::size_t at) {
  if (at >= length()) return runs_.size();
  const std::size_t i = run_index_at(at);
  if (runs_[i].start == at) return i;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, run{static_cast<position>(at), runs_[i].format});
  return i + 1;
}

// Joins equal neighbours among runs [first, last).
void document::merge_runs(std::size_t first, std::size_t last) {
  last = std::min(last, runs_.size());
  if (first >= last) return;
  std::size_t kept = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    if (runs_[i].format != runs_[kept].format) runs_[++kept] = runs_[i];
  }
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(kept) + 1, runs_.begin() + static_cast<std::ptrdiff_t>(last));
}

// Appends in the format of the last character, as replace_selection does.
// What may throw comes first, so that a failure leaves the document as it
// was.
void document::append_at_end(wide_view text) {
  if (text.empty()) return;
  check_length(0, text.size());
  char16_t* const room = text_.room(text.size());
  // The last run's format carries on, free for the runs; the first text
  // takes the default.
  if (runs_.empty()) runs_.push_back({0, default_id_});
  text_.commit(copy_stored(room, text));
}

void document::replace_selection(wide_view text) {
  if (selection_min_ != length()) {
    throw std::logic_error("richtext::document::replace_selection: text goes in only at the end");
  }
  append_at_end(text);
  selection_min_ = selection_max_ = text_.size();
}

std::int32_t document::insert_run(std::int32_t at, wide_view text, const char_format& format) {
  if (!tail_path_ || at < 0 || static_cast<std::size_t>(at) != length()) return rich_edit::insert_run(at, text, format);
  append_at_end(text);
  selection_min_ = static_cast<std::size_t>(at);
  selection_max_ = text_.size();
  // The selection is the new text, the tail: set_selection_format's own path.
  if (selection_min_ != selection_max_) format_tail(format);
  return static_cast<std::int32_t>(text_.size());
}

void document::set_selection_format(const char_format& format) {
  if (selection_min_ == selection_max_) return;
  if (tail_path_ && selection_max_ == length() && selection_min_ >= runs_.back().start) {
    format_tail(format);
    return;
  }
  const std::size_t first = split_at(selection_min_);
  const std::size_t last = split_at(selection_max_);
  // Runs of one format usually recur (the same colour on many runs), so the
  // last conversion is remembered.
  format_id last_from = 0;
  format_id last_to = 0;
  bool have_last = false;
  for (std::size_t i = first; i < last; ++i) {
    const format_id old_id = runs_[i].format;
    if (!have_last || old_id != last_from) {
      last_from = old_id;
      last_to = intern(apply_to_normalised(formats_[old_id], format));
      have_last = true;
    }
    runs_[i].format = last_to;
  }
  merge_runs(first > 0 ? first - 1 : 0, last + 1);
}

document::tail_change document::tail_key(format_id from, const char_format& change) {
  const std::uint32_t mask = change.dwMask & modelled_mask;
  return {true,
          from,
          mask,
          change.dwEffects & effects_of_mask(mask),
          mask & cfm_color ? change.crTextColor : 0,
          mask & cfm_size ? change.yHeight : 0,
          mask & cfm_charset ? change.bCharSet : std::uint8_t{0}};
}

// What the renderer formats: the end of the last run, just appended with
// that run's format. Runs of one format follow each other often, so the
// change is first compared with the run's format, and only a real change is
// normalised and interned; no run is split or merged but the last two.
void document::format_tail(const char_format& change) {
  const format_id old_id = runs_.back().format;
  if (changes_nothing(formats_[old_id], change)) return;
  format_id id;
  if (change.dwMask & cfm_face) {
    id = intern(apply_to_normalised(formats_[old_id], change));
  } else {
    // A change that sets all but the face, to a format without one (all the
    // renderer makes), comes to the same whatever the format was.
    constexpr std::uint32_t all_but_face = modelled_mask & ~cfm_face;
    const bool whole = (change.dwMask & all_but_face) == all_but_face && formats_[old_id].szFaceName[0] == u'\0';
    tail_change key = tail_key(whole ? any_format : old_id, change);
    const std::uint64_t h =
        (std::uint64_t{key.from} << 32 | key.color) * 0x9E3779B97F4A7C15u ^
        (std::uint64_t{key.effects} << 32 | static_cast<std::uint32_t>(key.height)) * 0xC2B2AE3D27D4EB4Fu;
    tail_change& slot = tail_changes_[(h >> 56) % tail_changes_.size()];
    key.to = slot.to;
    if (slot != key) {
      key.to = intern(apply_to_normalised(formats_[old_id], change));
      slot = key;
    }
    id = key.to;
  }
  if (selection_min_ > runs_.back().start) {
    runs_.push_back({static_cast<position>(selection_min_), id});
  } else if (runs_.size() > 1 && runs_[runs_.size() - 2].format == id) {
    runs_.pop_back();  // the whole last run now looks like the one before
  } else {
    runs_.back().format = id;
  }
}

}  // namespace tintweave::richtext
