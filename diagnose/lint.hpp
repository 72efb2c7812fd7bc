#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "diagnose/diagnostic.hpp"
#include "markup/markup_scan.hpp"

namespace tintweave::diagnose {

// Notes on what the markup says without a word of complaint but its writer
// most likely did not mean: a colour name in another case or unknown, a
// three-digit '#' colour, an end tag that closes an element of another
// name, an unknown element, an attribute that its element ignores, a second
// 'color' on one tag, an HTML entity in the text (kept as typed), a whole
// HTML page. Fed the named matches in order, it follows the tree the matches
// build, so it judges each one as rendering will.
class linter final : public token_sink {
 public:
  explicit linter(wide_view markup);
  void on_token(const token& t) override;
  // In position order; one note for each spelling of an entity, at its first use.
  std::vector<diagnostic> notes() const;

 private:
  struct open_element {
    wide_view name;
  };
  void on_tag_begin(const token& t);
  void on_key(const token& t);
  void on_val(const token& t);
  void on_tag_end(const token& t);
  void on_text(const token& t);
  void note(std::size_t offset, std::string message) { notes_.push_back({severity::note, offset, std::move(message)}); }

  struct entity_use {
    std::size_t note;  // its note in notes_
    std::size_t uses;
  };

  wide_view markup_;
  std::vector<diagnostic> notes_;
  bool page_ = false;                                   // a note says the text is a whole HTML page
  std::unordered_map<wide_view, entity_use> entities_;  // by spelling
  std::vector<open_element> open_;                      // the formatting elements open in the tree, innermost last
  wide_view tag_;                                       // the name of the start tag being read
  wide_view key_;                                       // the attribute name most recently read
  int colour_keys_ = 0;                                 // 'color' attributes on this tag
  int values_ = 0;                                      // values of the current attribute
};

}  // namespace tintweave::diagnose
