#pragma once

#include <vector>

#include "richtext/document.hpp"
#include "richtext/scripts.hpp"

namespace tintweave::richtext::detail {

// The document's runs as the writers convert them: a surrogate pair whose
// halves carry different formats belongs whole to the run of its high half,
// so converting run by run never cuts a character in two. Runs stay in
// order, non-empty and covering text(); neighbours may now share a format.
std::vector<format_run> character_runs(const document& doc);

}  // namespace tintweave::richtext::detail
