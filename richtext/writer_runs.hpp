#pragma once

#include <string_view>
#include <vector>

#include "richtext/document.hpp"
#include "richtext/scripts.hpp"

namespace tintweave::richtext::detail {

// The document's runs as the writers convert them: a surrogate pair whose
// halves carry different formats belongs whole to the run of its high half,
// so converting run by run never cuts a character in two. Runs stay in
// order, non-empty and covering text(); neighbours may now share a format.
std::vector<format_run> character_runs(const document& doc);

// Text given to a writer as UTF-8 (a title, a generator's name): decoded as
// far as it is valid, each byte that is not as U+FFFD, so that any name a
// caller passes gives a valid file.
wide_string from_given_utf8(std::string_view utf8);

}  // namespace tintweave::richtext::detail
