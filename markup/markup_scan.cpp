#include "markup/markup_scan.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "markup/char_classes.hpp"
#include "markup/tree_actions.hpp"

namespace tintweave {
namespace {

// A class's ASCII units, read off the class itself: a table of those in
// it, and those outside it, which, where there are at most three, let a run
// of the class be scanned eight units at a time.
template <bool (*InClass)(char16_t)>
struct ascii_class {
  static constexpr auto find_stops() {
    std::array<char16_t, 3> units{};
    int count = 0;
    for (char16_t c = 0; c < 0x80; ++c) {
      if (InClass(c)) continue;
      if (count < 3) units[static_cast<std::size_t>(count)] = c;
      ++count;
    }
    return std::pair{units, count};
  }
  static constexpr std::array<bool, 0x80> member = [] {
    std::array<bool, 0x80> table{};
    for (char16_t c = 0; c < 0x80; ++c) table[c] = InClass(c);
    return table;
  }();
  static constexpr std::array<char16_t, 3> stops = find_stops().first;
  static constexpr int stop_count = find_stops().second;
  // Whether every unit beyond ASCII is in the class, as for text: then only
  // the ASCII stops end a run. (Clang counts this loop's steps against its
  // constexpr limit: the classes here take under 400,000 of its 1,048,576.)
  static constexpr bool takes_all_beyond_ascii = [] {
    for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
      if (!InClass(static_cast<char16_t>(c))) return false;
    }
    return true;
  }();

  static bool in(char16_t c) { return c < 0x80 ? member[c] : InClass(c); }
};

// The end of the run of `InClass` that begins at `p`.
template <bool (*InClass)(char16_t)>
const char16_t* end_of_run(const char16_t* p, const char16_t* const last) {
  using ascii = ascii_class<InClass>;
#ifdef __SSE2__
  if constexpr (ascii::stop_count > 0 && ascii::stop_count <= 3) {
    // A class with fewer stops repeats its first: the same test.
    constexpr auto& stops = ascii::stops;
    constexpr int n = ascii::stop_count;
    const __m128i s0 = _mm_set1_epi16(static_cast<short>(stops[0]));
    const __m128i s1 = _mm_set1_epi16(static_cast<short>(stops[n > 1 ? 1 : 0]));
    const __m128i s2 = _mm_set1_epi16(static_cast<short>(stops[n > 2 ? 2 : 0]));
    const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (last - p >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, s0), _mm_cmpeq_epi16(v, s1)), _mm_cmpeq_epi16(v, s2));
      if constexpr (!ascii::takes_all_beyond_ascii) {
        const __m128i in_ascii = _mm_cmpeq_epi16(_mm_and_si128(v, beyond_ascii), zero);
        stop = _mm_or_si128(stop, _mm_andnot_si128(in_ascii, beyond_ascii));
      }
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
      if (mask == 0) {
        p += 8;
        continue;
      }
      p += std::countr_zero(mask) / 2;
      // A stop, or a unit beyond ASCII (where the class leaves some out),
      // which the class judges one at a time as long as such units follow.
      if (*p < 0x80) return p;
      while (p != last && *p >= 0x80) {
        if (!InClass(*p)) return p;
        ++p;
      }
    }
  }
#endif
  while (p != last && ascii::in(*p)) ++p;
  return p;
}

struct open_element {
  std::size_t offset;  // its '<'
  span name;
};

// Sink is token_sink, or a final class, whose calls are then made directly.
// Only the diagnostics read which end tag closed an element of another name.
template <typename Sink, bool FindsMismatches>
class scanner {
 public:
  scanner(wide_view text, Sink* sink, const conversion_stop* stop = nullptr) : text_(text), sink_(sink), stop_(stop) {}

  scan_result run() {
    std::size_t items = 0;
    std::size_t item = 0;
    while (!fault_) {
      attempt();
      item = pos_;
      if (at_end()) {
        if (items == 0) fail(stop_reason::empty_text, 0);
        break;
      }
      if (peek() == u'/') {
        fail(stop_reason::slash_outside_tag, pos_);
        break;
      }
      if (peek() == u'<' && !element()) break;
      run_of<is_text_char>(match_name::bare_element);  // also directly after an element
      ++items;
    }
    scan_result result{pos_, items > 0, deepest_, fault_, last_mismatch_};
    // A failed first item leaves the grammar one character in.
    if (fault_) result.stop = items > 0 ? item : (text_.empty() ? 0 : 1);
    return result;
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char16_t peek() const { return text_[pos_]; }
  bool peek_is(char16_t c, std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() && text_[pos_ + ahead] == c;
  }

  // The longest run of `InClass` from pos_, reported as `kind` when not empty.
  template <bool (*InClass)(char16_t)>
  std::size_t run_of(match_name kind) {
    const std::size_t start = pos_;
    const char16_t* const first = text_.data() + start;
    const char16_t* const last = text_.data() + text_.size();
    const auto length = static_cast<std::size_t>(end_of_run<InClass>(first, last) - first);
    pos_ = start + length;
    if (length != 0 && sink_) sink_->on_token({kind, start, length});
    return length;
  }

  // The parser tries an element at every item of the text and after every
  // content of a body, counting it as entered unless the limit is reached.
  void attempt() {
    if (stack_.size() < static_cast<std::size_t>(HHtmlParser::max_nesting_depth)) {
      deepest_ = std::max(deepest_, static_cast<int>(stack_.size()) + 1);
    }
  }

  bool fail(stop_reason reason, std::size_t offset, span key = {}) {
    fault_ = scan_fault{reason, offset, tag_, name_, key, stack_.size(), open_quote_};
    return false;
  }
  // A fault in a body: it belongs to the innermost open element.
  bool fail_in_body(stop_reason reason) {
    tag_ = stack_.back().offset;
    name_ = stack_.back().name;
    return fail(reason, pos_);
  }

  // element = start_tag element_body end_tag, nested elements through the
  // stack instead of recursion. Called at a '<' that does not begin an end tag.
  bool element() {
    if (!start_tag()) return false;
    for (;;) {
      run_of<is_tag_char>(match_name::content);
      attempt();
      if (peek_is(u'<') && !peek_is(u'/', 1)) {
        if (!start_tag()) return false;
        continue;
      }
      if (!end_tag()) return false;
      if (stack_.empty()) return true;
    }
  }

  bool start_tag() {
    // Every element passes here, and between two there is at most a run of
    // text or the ends of the open elements.
    if (--until_stop_check_ == 0) {
      until_stop_check_ = stop_check_interval;
      stop_if_requested(stop_);
    }
    tag_ = pos_;
    name_ = {pos_ + 1, 0};
    open_quote_.reset();
    if (stack_.size() >= static_cast<std::size_t>(HHtmlParser::max_nesting_depth)) {
      return fail(stop_reason::nesting_too_deep, pos_);
    }
    ++pos_;  // '<'
    name_.length = run_of<is_name_char>(match_name::tag_begin);
    if (name_.length == 0) return fail_tag_name();
    stack_.push_back({tag_, name_});
    while (!at_end() && is_markup_space(peek())) {
      ++pos_;
      if (!attribute()) return false;
    }
    if (peek_is(u'>')) {
      ++pos_;
      return true;
    }
    if (at_end()) return fail(stop_reason::text_ends_in_start_tag, pos_);
    if (peek() == u'<') return fail(stop_reason::lt_in_start_tag, pos_);
    return fail(peek_is(u'>', 1) ? stop_reason::self_closing_tag : stop_reason::slash_in_start_tag, pos_);
  }

  bool fail_tag_name() {
    if (at_end()) return fail(stop_reason::lt_at_end, tag_);
    const char16_t c = peek();
    if (c == u'/') {
      // Inside a body "</" is an end tag; only at the top level does one stand here.
      name_.offset = pos_ + 1;
      const char16_t* const first = text_.data() + name_.offset;
      name_.length = static_cast<std::size_t>(end_of_run<is_tag_char>(first, text_.data() + text_.size()) - first);
      return fail(stop_reason::stray_end_tag, tag_);
    }
    if (c == u'>') return fail(stop_reason::empty_tag_name, pos_);
    if (c == u'<') return fail(stop_reason::lt_after_lt, pos_);
    return fail(stop_reason::space_after_lt, pos_);
  }

  // One attribute after its white-space character. When it fails, the
  // grammar backs up to that character and then needs '>' there, so the
  // start tag fails with the attribute's reason.
  bool attribute() {
    const span key{pos_, run_of<is_key_char>(match_name::key)};
    if (key.length == 0) {
      if (at_end()) return fail(stop_reason::text_ends_in_start_tag, pos_, key);
      return fail(peek() == u'=' ? stop_reason::attribute_without_name : stop_reason::space_before_gt, key.offset - 1,
                  key);
    }
    if (at_end()) return fail(stop_reason::text_ends_in_start_tag, pos_, key);
    if (peek() == u'>') {
      bool blank = true;
      for (std::size_t i = key.offset; i < pos_; ++i) blank = blank && is_markup_space(text_[i]);
      if (blank) return fail(stop_reason::space_before_gt, key.offset - 1, key);
      return fail(stop_reason::attribute_without_value, pos_, key);
    }
    ++pos_;  // '='
    if (peek_is(u'"')) {
      const std::size_t quote = pos_;
      ++pos_;
      if (run_of<is_quoted_char>(match_name::val) > 0 && peek_is(u'"')) {
        ++pos_;
        run_of<is_name_char>(match_name::val);  // an unquoted value glued to the quoted one
        return true;
      }
      // The quoted form failed: the value is read again, quotation mark and
      // all, as an unquoted one. An empty "" is closed; any other was left open.
      if (pos_ != quote + 1 || !peek_is(u'"')) open_quote_ = quote;
      pos_ = quote;
      run_of<is_name_char>(match_name::val);
      return true;
    }
    if (run_of<is_name_char>(match_name::val) > 0) return true;
    return fail(at_end() ? stop_reason::text_ends_in_start_tag : stop_reason::missing_value, pos_, key);
  }

  // At what ended a body: the end of the text, '>', '/' or "</".
  bool end_tag() {
    if (at_end()) return fail_in_body(stop_reason::unclosed_element);
    if (peek() == u'>') return fail_in_body(stop_reason::gt_in_element_text);
    if (peek() == u'/') return fail_in_body(stop_reason::slash_in_element_text);
    tag_ = pos_;
    open_quote_.reset();
    pos_ += 2;  // "</"
    name_ = {pos_, run_of<is_tag_char>(match_name::tag_end)};
    if (at_end()) return fail(stop_reason::text_ends_in_end_tag, pos_);
    if (name_.length == 0) return fail(stop_reason::end_tag_without_name, pos_);
    if (peek() == u'<') return fail(stop_reason::lt_in_end_tag, pos_);
    if (peek() == u'/') return fail(stop_reason::slash_in_end_tag, pos_);
    ++pos_;  // '>'
    const open_element closed = stack_.back();
    stack_.pop_back();
    if (FindsMismatches &&
        text_.substr(name_.offset, name_.length) != text_.substr(closed.name.offset, closed.name.length)) {
      last_mismatch_ = mismatched_end{tag_, name_, closed.offset, closed.name};
    }
    return true;
  }

  wide_view text_;
  Sink* sink_;
  std::size_t pos_ = 0;
  std::vector<open_element> stack_;
  std::optional<scan_fault> fault_;
  std::optional<mismatched_end> last_mismatch_;
  // The tag being read (or last read) and its name.
  std::size_t tag_ = 0;
  span name_{0, 0};
  std::optional<std::size_t> open_quote_;
  int deepest_ = 0;
  const conversion_stop* stop_;
  static constexpr std::uint32_t stop_check_interval = 4096;
  std::uint32_t until_stop_check_ = stop_check_interval;
};

// What a parse does with each match: grow the tree, or record it.
enum class match_work { tree, record };

// Hands each match to the record or the tree, the choice made once for the
// parse.
template <match_work Work>
class record_sink final : public token_sink {
 public:
  explicit record_sink(parse_result& result) : result_(result) {}
  void on_token(const token& t) override {
    if constexpr (Work == match_work::record) {
      // Straight into the lists, the text as the offset it is.
      result_.names.push_back(t.kind);
      result_.values.push_back(t.offset, t.length);
    } else {
      build_tree(result_, t.kind, t.offset, t.length);
    }
  }

 private:
  parse_result& result_;
};

template <match_work Work>
HHtmlParser::parse_info read_with(wide_view text, parse_result& result) {
  record_sink<Work> sink(result);
  const scan_result scan = scanner<record_sink<Work>, false>(text, &sink, result.stop).run();
  const bool full = !scan.fault;
  return {scan.stop, scan.hit, full, scan.hit ? static_cast<std::ptrdiff_t>(scan.stop) : -1, scan.deepest};
}

}  // namespace

scan_result scan_markup(wide_view text, token_sink* sink) { return scanner<token_sink, true>(text, sink).run(); }

HHtmlParser::parse_info read_markup(wide_view text, parse_result& result) {
  result.set_markup(text);
  if (result.record_matches) return read_with<match_work::record>(text, result);
  return read_with<match_work::tree>(text, result);
}

}  // namespace tintweave
