/* Checks the markup given as the argument with tw_convert: prints each
   diagnostic as compilers do, with the byte offset a UTF-8 caller indexes its
   own text with, then the plain text. */
#include <stdio.h>
#include <string.h>
#include <tintweave/tintweave.h>

static void print(const char* name, const tw_diagnostic* d, int indent) {
  static const char* const severities[] = {"error", "warning", "note"};
  printf("%*s%s:%zu:%zu: %s: %s (byte %zu)\n", indent, "", name, d->position.line, d->position.column,
         severities[d->severity], d->message, d->position.utf8_offset);
}

int main(int argc, char** argv) {
  const char* markup = argc > 1 ? argv[1] : "<font color=Red>red</font> <b>bold";
  tw_options options;
  memset(&options, 0, sizeof options);
  options.size = sizeof options;
  options.format = TW_FORMAT_TEXT;
  options.line_end = TW_LINE_END_LF;
  options.lint = 1;
  tw_result* result = NULL;
  tw_status status = tw_convert(markup, strlen(markup), &options, &result);
  if (result != NULL) {
    for (size_t i = 0; i < result->diagnostic_count; ++i) {
      const tw_diagnostic* d = result->diagnostics[i];
      print("markup", d, 0);
      for (size_t n = 0; n < d->note_count; ++n) print("markup", d->notes[n], 2);
    }
  }
  if (status != TW_OK) {
    fprintf(stderr, "tintweave %s: %s\n", tw_version(), tw_status_message(status));
    tw_result_free(result);
    return 1;
  }
  printf("text: %s\nmatched %s, stopped at byte %zu\n", result->output, result->full ? "in full" : "in part",
         result->stop.utf8_offset);
  tw_result_free(result);
  return 0;
}
