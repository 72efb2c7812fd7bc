/*
 * Generates markup text for the benchmarks from a fixed seed. make_corpus appends whole pieces of
 * the chosen kind until the size is reached, and one generator is passed through all the helpers,
 * so the text depends on the order of their draws. Adding, removing or reordering a draw changes
 * everything after it.
 */
#include "bench/corpus.hpp"

#include <array>
#include <cstdint>

namespace tintweave::bench {
namespace {

// A small deterministic generator, so corpora are identical on every machine.
class lcg {
 public:
  explicit lcg(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next(std::uint32_t bound) {
    // The product wraps modulo 2^64, as unsigned arithmetic does. The result comes from the high
    // bits, since the low bits of such a generator repeat after short periods. The bound must not
    // be 0.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>((state_ >> 33) % bound);
  }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, 10> words{
    "hello",     "world",    "\xE8\xB5\xA4",     "\xE7\xB7\x91", "\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88",
    "rich text", "line\r\n", "\xF0\x9F\x98\x80", "tintweave",    "a>b"};

struct element {
  std::string_view open;
  std::string_view close;
};
// The order matters: the dense corpus picks entries 2 to 5, the four one-letter tags, by index.
constexpr std::array<element, 7> elements{{{"<font color=\"#ff0000\">", "</font>"},
                                           {"<font color=green>", "</font>"},
                                           {"<s>", "</s>"},
                                           {"<b>", "</b>"},
                                           {"<i>", "</i>"},
                                           {"<u>", "</u>"},
                                           {"<font color=\"#1e90ff\" size=3>", "</font>"}}};

// Words inside an element body; '>' is not allowed there.
void add_words(std::string& out, lcg& rng, std::uint32_t count, bool in_element) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view word = words[rng.next(words.size())];
    // The replacement has the same length and costs no draw, so the sequence of random numbers is
    // the same inside and outside elements.
    if (in_element && word == "a>b") word = "a=b";
    out += word;
    out += ' ';
  }
}

void add_mixed(std::string& out, lcg& rng, int depth) {
  const std::uint32_t parts = 1 + rng.next(4);
  for (std::uint32_t p = 0; p < parts; ++p) {
    // At depth 6 the first test fails and only words are added, which ends the recursion: elements
    // nest at most six deep.
    if (depth < 6 && rng.next(2) == 0) {
      const element& e = elements[rng.next(elements.size())];
      out += e.open;
      add_mixed(out, rng, depth + 1);
      out += e.close;
    } else {
      add_words(out, rng, 1 + rng.next(8), depth > 0);
    }
  }
}

// One or two characters, a third of them Japanese, none of them '<' or '>'.
void add_short_run(std::string& out, lcg& rng) {
  constexpr std::array<std::string_view, 6> characters{"x", "y", "z", "\xE8\xB5\xA4", "a", "\xE6\x97\xA5"};
  // The count is drawn once, in the initialiser, before the characters themselves.
  for (std::uint32_t i = 0, n = 1 + rng.next(2); i < n; ++i) out += characters[rng.next(characters.size())];
}

}  // namespace

std::string make_corpus(corpus_kind kind, std::size_t bytes) {
  std::string out;
  out.reserve(bytes + 4096);
  lcg rng(42);
  // The size is tested only between pieces, so every element is closed at the end and the text may
  // exceed the request by part of a piece. A request for 0 bytes gives an empty text.
  while (out.size() < bytes) {
    switch (kind) {
      case corpus_kind::mixed:
        add_mixed(out, rng, 0);
        break;
      case corpus_kind::flat:
        // 2 to 20 kB of text: words average about 7 bytes with their space.
        add_words(out, rng, 280 + rng.next(2520), false);
        out += "<b>bold</b><font color=navy>navy</font>\r\n";
        break;
      case corpus_kind::deep:
        // A short run after every tag, so that every level renders text.
        for (int i = 0; i < 1000; ++i) {
          out += elements[static_cast<std::size_t>(i) % elements.size()].open;
          add_words(out, rng, 1, true);
        }
        // Closing in reverse with the same index pairs each tag with its opener: 999 % 7 is 5, so
        // the u element opened last closes first.
        for (int i = 999; i >= 0; --i) {
          out += elements[static_cast<std::size_t>(i) % elements.size()].close;
          // After the outermost close, i is 0 and no element is open, so a '>' is allowed again.
          add_words(out, rng, 1, i > 0);
        }
        break;
      case corpus_kind::dense:
        // Short tags, so that there is an element every five bytes or so.
        for (int i = 0; i < 1000; ++i) {
          // The index runs from 2 to 5: for i = 999 it is 2 + 3, the u element.
          out += elements[2 + static_cast<std::size_t>(i) % 4].open;
          add_short_run(out, rng);
        }
        for (int i = 999; i >= 0; --i) {
          out += elements[2 + static_cast<std::size_t>(i) % 4].close;
          add_short_run(out, rng);
        }
        break;
    }
  }
  return out;
}

// Sets kind only when the name matches; an unknown name returns false and leaves it as it was.
bool corpus_kind_named(std::string_view name, corpus_kind& kind) {
  if (name == "mixed") return kind = corpus_kind::mixed, true;
  if (name == "flat") return kind = corpus_kind::flat, true;
  if (name == "deep") return kind = corpus_kind::deep, true;
  if (name == "dense") return kind = corpus_kind::dense, true;
  return false;
}

}  // namespace tintweave::bench
