/* Converts the markup given as the argument to RTF, with the C interface.
   Build: cc convert.c $(pkg-config --cflags --libs tintweave)
   or, as a static program:
          cc -static convert.c $(pkg-config --static --cflags --libs tintweave) */
#include <stdio.h>
#include <string.h>
#include <tintweave/tintweave.h>

int main(int argc, char** argv) {
  const char* markup = argc > 1 ? argv[1] : "plain <b>bold</b> <font color=red>red</font>";
  char* rtf = NULL;
  size_t size = 0;
  tw_outcome outcome;
  tw_status status = tw_convert_utf8(markup, strlen(markup), TW_FORMAT_RTF, NULL, NULL, &rtf, &size, &outcome);
  if (status != TW_OK) {
    fprintf(stderr, "tintweave %s: %s\n", tw_version(), tw_status_message(status));
    return 1;
  }
  fwrite(rtf, 1, size, stdout);
  printf("\nmatched %s, stopped at %zu\n", outcome.full ? "in full" : "in part", outcome.stop);
  tw_free(rtf);
  return 0;
}
