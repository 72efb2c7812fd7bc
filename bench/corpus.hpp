#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tintweave::bench {

enum class corpus_kind {
  mixed,  // nested font/s/b/i/u with colours around text with CJK, emoji and CR LF
  flat,   // text runs of 2 to 20 kB with a few shallow elements between them
  deep,   // elements nested 1,000 deep, over and over, a short run after every tag
  dense,  // as deep, with one- or two-character runs (a third Japanese): an element every five bytes or so
};

// A markup text of about `bytes` UTF-8 bytes that the grammar matches in
// full; the same arguments always give the same text.
std::string make_corpus(corpus_kind kind, std::size_t bytes);

bool corpus_kind_named(std::string_view name, corpus_kind& kind);

}  // namespace tintweave::bench
