#pragma once

// richtext::document: formatted text held the way a Rich Edit control holds
// it, for every platform where there is no such control, and the source the
// RTF, HTML, plain-text and ANSI writers read.
//
// Positions. The control counts a CR LF pair of inserted text as one
// character, and a lone CR or a lone LF as one as well; every other UTF-16
// unit is one character. The document stores each such line break as the
// single unit u'\r', so a position is simply an index into text(). Pairs are
// recognised within one inserted text only: a CR that ends one insertion and
// an LF that starts the next are two breaks, as in the control.
//
// Storage. The text is one wide_string. Formats are runs: each run records
// where it starts and the index of its format in a table of distinct
// formats (equal formats are stored once); a run ends where the next one
// starts. Neighbouring runs always differ, so runs() is maximal. Appending
// at the end and formatting the tail, which is all the renderer does, cost
// amortised constant time; formatting in the middle splits and joins runs.
//
// Formats are kept normalised: dwMask holds the modelled properties below,
// dwEffects only their bits, and every other field is zero. Modelled are
// bold, italic, underline, strikeout, colour (with CFE_AUTOCOLOR), height,
// character set and face name; any other bit of a record's dwMask is
// ignored, not stored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/rich_edit.hpp"
#include "text/wide_buffer.hpp"
#include "text/wide_string.hpp"
#include "tree/char_format.hpp"

namespace tintweave::richtext {

// CFM_FACE: the renderer never sends it, but a face is part of a format.
constexpr std::uint32_t cfm_face = 0x20000000;

// The dwMask of every stored format.
constexpr std::uint32_t modelled_mask =
    cfm_bold | cfm_italic | cfm_underline | cfm_strikeout | cfm_color | cfm_size | cfm_charset | cfm_face;

// The default format of a new document: no effects, the automatic (window
// text) colour, 10 points, DEFAULT_CHARSET, no face name.
char_format initial_default_format();

// One stretch of equally formatted text; positions in UTF-16 units of text().
// `format` refers into the document and is valid while the document is not
// changed. `format_index` numbers the document's distinct formats, below
// format_count(): runs of equal formats have equal indices, so a writer can
// work out what a format needs once.
struct format_run {
  std::size_t start;
  std::size_t length;
  const char_format& format;
  std::size_t format_index;
};

class document final : public rich_edit {
 public:
  document();

  // rich_edit. Text takes these formats on insertion:
  // - set_text: the default format, for all of it;
  // - replace_selection: the format of the last character, or in an empty
  //   document the default format. (At the start of a later paragraph the
  //   control takes the next character's format instead; here the break's
  //   own format carries on. The renderer formats each run it inserts, so
  //   its output is the same either way.)
  // set_default_format changes only the default format, not existing text.
  // set_selection_format on an empty selection changes nothing: the control
  // would remember it for the next typed character, which nothing here needs.
  void set_default_format(const char_format& format) override;
  // Leaves an empty selection at position 0, as the control does.
  void set_text(wide_view text) override;
  // A negative cpMax means the end; a negative cpMin drops the selection to
  // an empty one at the end. Both are clamped to [0, length()] and ordered.
  void set_selection(char_range range) override;
  // Only at the end, with the selection empty there, which is all the
  // renderer and every other caller needs; elsewhere std::logic_error, and
  // the document is left as it was. Afterwards the selection is empty, just
  // after the inserted text.
  void replace_selection(wide_view text) override;
  void set_selection_format(const char_format& format) override;
  // At the end of the text, where the renderer inserts every run, what the
  // four operations come to, without taking each step; elsewhere the steps.
  std::int32_t insert_run(std::int32_t at, wide_view text, const char_format& format) override;

  // Room for `units` UTF-16 units of text in all, so that a rendering whose
  // size is known (at most the markup's) appends without regrowing.
  void reserve(std::size_t units);

  // The text with every line break as u'\r'.
  wide_view text() const { return text_; }
  // In characters, which are UTF-16 units of text().
  std::size_t length() const { return text_.size(); }
  const char_format& default_format() const { return formats_[default_id_]; }
  // The format of the character at `position`; throws std::out_of_range
  // unless position < length().
  const char_format& format_at(std::size_t position) const;
  // Maximal runs covering text() in order; empty for an empty document.
  std::vector<format_run> runs() const;
  // How many runs runs() lists.
  std::size_t run_count() const { return runs_.size(); }
  // Calls each(run) for the runs that runs() lists, in order, without the list.
  template <typename Each>
  void for_each_run(Each&& each) const {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      const std::size_t end = i + 1 < runs_.size() ? runs_[i + 1].start : length();
      each(format_run{runs_[i].start, end - runs_[i].start, formats_[runs_[i].format], runs_[i].format});
    }
  }
  // More than any run's format_index.
  std::size_t format_count() const { return formats_.size(); }
  // The current selection, cpMin <= cpMax.
  char_range selection() const;

 private:
  using format_id = std::uint32_t;
  // Positions in runs take 32 bits, as the control's own do: eight bytes a
  // run, where a deep markup makes a run for every few characters.
  using position = std::uint32_t;
  struct run {
    position start;
    format_id format;
  };
  struct format_hash {
    std::size_t operator()(const char_format& f) const;
  };
  struct format_equal {
    bool operator()(const char_format& a, const char_format& b) const;
  };

  // Throws std::length_error where replacing `removed` units with `added`
  // would take the text to 2^32 units or more.
  void check_length(std::size_t removed, std::size_t added) const;
  format_id intern(const char_format& normalised);
  void reset_formats(const char_format& new_default);
  std::size_t run_index_at(std::size_t at) const;
  std::size_t split_at(std::size_t at);
  void merge_runs(std::size_t first, std::size_t last);
  // These two are inlined into their callers, all in document.cpp, the only
  // place they are used: a call cost as much as a short run's work.
  [[gnu::always_inline]] inline void append_at_end(wide_view text);
  [[gnu::always_inline]] inline void format_tail(const char_format& change);

  // Cleared, set_selection_format takes the general path even for the tail,
  // and insert_run takes each step, so that a test can hold the paths equal.
  friend struct document_paths;
  bool tail_path_ = true;

  // The renderer applies a few distinct changes to a few formats, over and
  // over: what each (format, change) pair came to last, so that it is not
  // applied and interned again. Changes that name a face are not kept.
  struct tail_change {
    bool used = false;
    format_id from = 0;
    std::uint32_t mask = 0;
    std::uint32_t effects = 0;
    colorref color = 0;
    std::int32_t height = 0;
    std::uint8_t charset = 0;
    format_id to = 0;
    bool operator==(const tail_change&) const = default;
  };
  static constexpr format_id any_format = ~format_id{0};
  static tail_change tail_key(format_id from, const char_format& change);
  std::array<tail_change, 64> tail_changes_{};

  wide_buffer text_;
  // Ordered by start; the first starts at 0; neighbours differ in format.
  std::vector<run> runs_;
  std::vector<char_format> formats_;
  std::unordered_map<char_format, format_id, format_hash, format_equal> format_ids_;
  format_id default_id_ = 0;
  std::size_t selection_min_ = 0;
  std::size_t selection_max_ = 0;
};

// `format` with the masked properties of `change` applied, normalised.
char_format apply_format(const char_format& format, const char_format& change);

// A char_format with only the modelled properties, so equal looks mean
// equal records.
char_format normalise_format(const char_format& format);

// The face name: up to its terminator, and at most 31 units, as the last
// unit of the field is kept for the terminator.
wide_view face_name(const char_format& format);

// Whether two formats have the same modelled properties.
bool same_format(const char_format& a, const char_format& b);

}  // namespace tintweave::richtext
