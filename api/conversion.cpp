#include "api/conversion.hpp"

#include <mutex>

#include "api/report_writer.hpp"
#include "convert/convert_markup.hpp"

namespace tintweave::api {
namespace {

// Recursive, so that a callback may itself convert on the same thread.
std::recursive_mutex& conversion_lock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

void convert_serialised(wide_view markup, rich_edit& target, tw_write_fn report, void* report_context,
                        tw_outcome* outcome) {
  report_writer out(report, report_context);
  const std::lock_guard<std::recursive_mutex> hold(conversion_lock());
  const HHtmlParser::parse_info info = convert_markup(markup, target, out);
  if (outcome) {
    outcome->stop = info.stop;
    outcome->length = info.length;
    outcome->hit = info.hit ? 1 : 0;
    outcome->full = info.full ? 1 : 0;
  }
}

wide_string to_wide(const std::uint16_t* units, std::size_t length) {
  wide_string text(length, u'\0');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(units[i]);
  return text;
}

void reset(tw_outcome* outcome) {
  if (outcome) *outcome = tw_outcome{0, -1, 0, 0, 0};
}

}  // namespace tintweave::api
