/* Tintweave's C interface: HTML-like markup (text runs and nested
   <font color=...>, <s>, <b>, <i> and <u> elements) to formatted rich text.

   Conventions of every function here:
   - Text positions and lengths of UTF-16 text count UTF-16 code units; sizes
     of UTF-8 text count bytes. Input text is taken as it stands: no byte
     order mark is removed (unless tw_convert is asked to) and line ends are
     not changed.
   - Buffers the library returns are allocated by it and released by the
     caller with tw_free (tw_convert's results with tw_result_free), never
     with free().
   - No function throws or aborts: each returns a tw_status, and on failure
     leaves nothing to release (but tw_convert's result for invalid UTF-8,
     which says where it is).
   - Functions may be called from any thread, and conversions on several
     threads run at once: they share no state. A conversion makes no thread,
     and reads markup nested as deep as the grammar accepts (10,000 levels)
     without recursion.
   - man 3 tintweave documents every function, type and constant here. */
#ifndef TINTWEAVE_H
#define TINTWEAVE_H

#include <stddef.h>
#include <stdint.h>

#include "tintweave/version.h"

/* TW_API marks the exported functions. Define TW_STATIC when linking the
   static library on Windows. The static library needs the C++ runtime of
   the compiler it was built with: `pkg-config --static --libs tintweave`
   names it (-lstdc++ -lm), and CMake's tintweave::tintweave_static
   links it itself; a C program linked with the static library alone fails
   with "undefined reference to `operator new(unsigned long)'" and more of
   the C++ runtime. On Linux the static library defines no global symbol
   but the tw_ functions. */
#if defined(_WIN32)
#if defined(TW_BUILDING_SHARED)
#define TW_API __declspec(dllexport)
#elif defined(TW_STATIC)
#define TW_API
#else
#define TW_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define TW_API __attribute__((visibility("default")))
#else
#define TW_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What a call returns. */
typedef enum tw_status {
  TW_OK = 0,
  TW_ERROR_ARGUMENT = 1, /* a required pointer is null, or the format is unknown */
  TW_ERROR_ENCODING = 2, /* the UTF-8 markup is not valid UTF-8 (see tw_outcome.error_offset) */
  TW_ERROR_MEMORY = 3,   /* memory ran out; nothing was returned */
  TW_ERROR_FAILED = 4,   /* anything else the system refused */
  TW_STOPPED = 5         /* tw_convert only: a callback returned non-zero, and the conversion stopped there */
} tw_status;

/* The formats of the output. tw_convert_utf8 and tw_convert_utf16 take the
   first four; tw_convert takes them all. */
typedef enum tw_format {
  TW_FORMAT_RTF = 0,           /* pure ASCII RTF; characters beyond ASCII as \uN */
  TW_FORMAT_HTML = 1,          /* a complete UTF-8 HTML page, one styled span per run */
  TW_FORMAT_TEXT = 2,          /* UTF-8 text; each line break as LF (CR LF on Windows) */
  TW_FORMAT_ANSI = 3,          /* UTF-8 text with terminal styles and 24-bit colours */
  TW_FORMAT_JSON = 4,          /* the run table: each inserted run with its format and its place in the
                                  markup, the outcome and the diagnostics; what `tintweave -f json` writes */
  TW_FORMAT_HTML_FRAGMENT = 5, /* the HTML page's content alone (one div), for pasting into a page */
  TW_FORMAT_NONE = 6           /* no output: for the report, the diagnostics or a tw_target alone */
} tw_format;

/* How far the grammar matched. Markup it does not match in full is not an
   error: what was matched is converted, and these fields say where it stopped. */
typedef struct tw_outcome {
  size_t stop;         /* where matching ended: UTF-16 code units from the start of the markup */
  ptrdiff_t length;    /* UTF-16 code units matched by the start rule; -1 when hit is 0 */
  int hit;             /* non-zero when the grammar matched a non-empty leading part */
  int full;            /* non-zero when hit and stop is the end of the markup */
  size_t error_offset; /* with TW_ERROR_ENCODING only: the byte offset of the first invalid byte */
} tw_outcome;

/* Receives the parse report and the rendering trace, in order, as UTF-8
   pieces that are not NUL-terminated and may split a line. The text is the
   program's console report byte for byte. */
typedef void (*tw_write_fn)(void* context, const char* utf8, size_t size);

/* Converts UTF-8 markup to `format`. The report and trace go to `report`
   (with `report_context`), or nowhere when `report` is null. On TW_OK,
   *output is a NUL-terminated buffer of *output_size bytes (the NUL not
   counted) that the caller releases with tw_free; on failure it is null and
   *output_size is 0. `outcome` may be null. `markup` may be null when `size`
   is 0. */
TW_API tw_status tw_convert_utf8(const char* markup, size_t size, tw_format format, tw_write_fn report,
                                 void* report_context, char** output, size_t* output_size, tw_outcome* outcome);

/* The same for UTF-16 markup of `length` code units in the machine's byte
   order. Unpaired surrogates are kept; writers that need UTF-8 show U+FFFD. */
TW_API tw_status tw_convert_utf16(const uint16_t* markup, size_t length, tw_format format, tw_write_fn report,
                                  void* report_context, char** output, size_t* output_size, tw_outcome* outcome);

/* Releases a buffer returned by this library; null is allowed. */
TW_API void tw_free(void* buffer);

/* Effect and mask bits of tw_char_format: the values of the Windows Rich Edit
   control's CFE_* and CFM_*. */
#define TW_BOLD 0x00000001u
#define TW_ITALIC 0x00000002u
#define TW_UNDERLINE 0x00000004u
#define TW_STRIKEOUT 0x00000008u
#define TW_MASK_CHARSET 0x08000000u
#define TW_MASK_COLOR 0x40000000u
#define TW_MASK_SIZE 0x80000000u
#define TW_EFFECT_AUTOCOLOR 0x40000000u /* the system's text colour rather than `color` */

/* A character format change, as a Rich Edit control's EM_SETCHARFORMAT takes
   it: only the properties whose bits are in `mask` change. */
typedef struct tw_char_format {
  uint32_t mask;    /* TW_BOLD, TW_ITALIC, TW_UNDERLINE, TW_STRIKEOUT and TW_MASK_* */
  uint32_t effects; /* TW_BOLD ... TW_STRIKEOUT, TW_EFFECT_AUTOCOLOR: on when set */
  int32_t height;   /* character height in twips (1/20 point), with TW_MASK_SIZE */
  uint32_t color;   /* 0x00BBGGRR (red in the low byte), with TW_MASK_COLOR */
  uint8_t charset;  /* a Windows character set, 1 being DEFAULT_CHARSET, with TW_MASK_CHARSET */
} tw_char_format;

/* A rich text target that renders as a Rich Edit control does: the five
   operations the renderer sends, in order. Positions count characters: a
   CR LF pair within one inserted text is one character, every other UTF-16
   unit (a lone CR or LF included) is one. Texts are `length` UTF-16 units,
   not NUL-terminated, valid only during the call. The callbacks must
   return normally (no longjmp, no C++ exception). */
typedef struct tw_rich_edit {
  void* context; /* passed to each callback */
  /* The format of text set by set_text. */
  void (*set_default_format)(void* context, const tw_char_format* format);
  /* Replaces the whole content; the selection becomes empty at 0. */
  void (*set_text)(void* context, const uint16_t* text, size_t length);
  /* Selects [min, max); max -1 means the end. */
  void (*set_selection)(void* context, int32_t min, int32_t max);
  /* Replaces the selection; it then becomes empty, after the text. */
  void (*replace_selection)(void* context, const uint16_t* text, size_t length);
  /* Applies the masked properties to the selected text. */
  void (*set_selection_format)(void* context, const tw_char_format* format);
} tw_rich_edit;

/* Parses UTF-8 markup, writes the report, and renders the result into
   `target` with the trace (also when the markup was not matched in full).
   Every callback of `target` must be set. `outcome` may be null. */
TW_API tw_status tw_render_utf8(const char* markup, size_t size, const tw_rich_edit* target, tw_write_fn report,
                                void* report_context, tw_outcome* outcome);

/* The same for UTF-16 markup. */
TW_API tw_status tw_render_utf16(const uint16_t* markup, size_t length, const tw_rich_edit* target, tw_write_fn report,
                                 void* report_context, tw_outcome* outcome);

#ifdef _WIN32
/* What the dialog's OK does, as one call: renders UTF-16 markup into the
   caller's Rich Edit control `window` (an HWND of class RichEdit20W or
   later), replacing its content. Call it on the window's thread. */
TW_API tw_status tw_render_window(const uint16_t* markup, size_t length, void* window, tw_write_fn report,
                                  void* report_context, tw_outcome* outcome);
#endif

/* ---- Conversions with options and a result (since 1.1) ----

   Structures the caller fills start with their size: set it to
   sizeof(the structure) of the header compiled with, and zero what is not
   used (e.g. `tw_options o; memset(&o, 0, sizeof o); o.size = sizeof o;`). A library newer than the header
   takes the missing fields as zero; an older one refuses non-zero fields it
   does not know with TW_ERROR_ARGUMENT, rather than ignore them. Structures
   the library returns start with their size too: fields beyond it are not
   there. */

/* Receives the report and trace as tw_write_fn does; a non-zero return stops
   the conversion, which then returns TW_STOPPED. */
typedef int (*tw_report_fn)(void* context, const char* utf8, size_t size);

/* tw_rich_edit's five operations with a status: non-zero stops the
   conversion, which returns TW_STOPPED and calls nothing further. */
typedef struct tw_target {
  size_t size; /* sizeof(tw_target) */
  void* context;
  int (*set_default_format)(void* context, const tw_char_format* format);
  int (*set_text)(void* context, const uint16_t* text, size_t length);
  int (*set_selection)(void* context, int32_t min, int32_t max);
  int (*replace_selection)(void* context, const uint16_t* text, size_t length);
  int (*set_selection_format)(void* context, const tw_char_format* format);
} tw_target;

typedef enum tw_encoding {
  TW_ENCODING_UTF8 = 0, /* `markup` is char bytes, `size` counts bytes */
  TW_ENCODING_UTF16 = 1 /* `markup` is uint16_t units in the machine's byte order, `size` counts units */
} tw_encoding;

typedef enum tw_line_end {
  TW_LINE_END_NATIVE = 0, /* LF, CR LF on Windows */
  TW_LINE_END_LF = 1,
  TW_LINE_END_CRLF = 2
} tw_line_end;

typedef struct tw_options {
  size_t size;             /* sizeof(tw_options) */
  tw_format format;        /* the output's format; TW_FORMAT_RTF when zero */
  tw_encoding encoding;    /* the markup's; UTF-8 when zero */
  const char* title;       /* UTF-8, NUL-terminated: the RTF's and the HTML page's title; null for "Tintweave" */
  const char* input_name;  /* UTF-8, NUL-terminated: the run table's "input"; null for "<markup>" */
  tw_line_end line_end;    /* how TW_FORMAT_TEXT writes a line break */
  int keep_bom;            /* non-zero: a leading byte order mark is markup like any other character, as tw_convert_utf8
                              takes it; zero: it is dropped, as the command line drops it (offsets still count it) */
  int lint;                /* non-zero: notes on what is accepted but likely not meant, as `tintweave --lint` gives */
  tw_report_fn report;     /* the report and trace; none when null */
  void* report_context;    /* passed to `report` */
  const tw_target* target; /* when not null, the document is also rendered into it; all five callbacks set */
} tw_options;

typedef enum tw_severity { TW_SEVERITY_ERROR = 0, TW_SEVERITY_WARNING = 1, TW_SEVERITY_NOTE = 2 } tw_severity;

/* A place in the markup, in the units a caller may need. */
typedef struct tw_position {
  size_t utf8_offset;  /* bytes from the start of the markup in UTF-8 (the caller's own bytes for UTF-8 input) */
  size_t utf16_offset; /* UTF-16 code units from the start of the markup */
  size_t line;         /* 1-based; a line ends at LF, CR LF or a lone CR */
  size_t column;       /* 1-based, in Unicode characters (a surrogate pair is one) */
} tw_position;

/* A message about a place in the markup, as the command line prints it. */
typedef struct tw_diagnostic {
  size_t size; /* sizeof(tw_diagnostic) as the library knows it */
  tw_severity severity;
  const char* message; /* UTF-8, NUL-terminated, one line */
  tw_position position;
  const struct tw_diagnostic* const* notes; /* notes that belong to this diagnostic, in order */
  size_t note_count;
} tw_diagnostic;

/* What tw_convert returns; read-only, released with tw_result_free. */
typedef struct tw_result {
  size_t size;        /* sizeof(tw_result) as the library knows it */
  const char* output; /* the output in the requested format, NUL-terminated (empty for TW_FORMAT_NONE) */
  size_t output_size; /* bytes, the NUL not counted */
  int hit;            /* non-zero when the grammar matched a non-empty leading part */
  int full;           /* non-zero when hit and the whole markup was matched */
  tw_position stop;   /* where matching ended */
  ptrdiff_t length;   /* UTF-16 code units matched by the start rule; -1 when hit is 0 */
  /* In position order, as the command line prints them: lint notes and,
     for markup not matched in full, the warning at the stop point, whose
     notes hang from it; for invalid UTF-8, one error at the first invalid
     byte. Each pointer, like the result,
     lives until tw_result_free. */
  const tw_diagnostic* const* diagnostics;
  size_t diagnostic_count;
} tw_result;

/* Parses `markup`, writes the report through options->report, renders, and
   on TW_OK sets *result to the output, the outcome and the diagnostics.
   `options` may be null (all defaults). On TW_ERROR_ENCODING *result is set
   too, with no output and the one error diagnostic; on every other status it
   is null. Release what it points to with tw_result_free. */
TW_API tw_status tw_convert(const void* markup, size_t size, const tw_options* options, tw_result** result);

/* Releases a result of tw_convert; null is allowed. */
TW_API void tw_result_free(tw_result* result);

/* Turns places given as UTF-16 offsets from the start of `markup` (those of
   tw_result, tw_outcome and the run table) into code points and UTF-8 bytes
   from its start, for languages whose strings count code points (since
   1.1): a surrogate pair is one code point of 4 bytes, a lone surrogate one
   of 3 (U+FFFD's). `markup`, `size` and `encoding` are as tw_convert takes
   them. The `count` offsets may come in any order; one inside a pair counts
   the pair, one past the end counts to the end. `code_points[i]` and
   `utf8_offsets[i]` receive the places of `utf16_offsets[i]`; either array
   may be null. Returns TW_ERROR_ENCODING for UTF-8 markup that is not valid
   UTF-8, and then writes nothing. */
TW_API tw_status tw_code_points(const void* markup, size_t size, tw_encoding encoding, const size_t* utf16_offsets,
                                size_t count, size_t* code_points, size_t* utf8_offsets);

/* The library's version, four numbers with dots between them; a static
   string. Compare it with TINTWEAVE_VERSION_STRING to find which header a
   program was built with. */
TW_API const char* tw_version(void);

/* A short English description of a status, e.g. "invalid UTF-8"; a static string. */
TW_API const char* tw_status_message(tw_status status);

#ifdef __cplusplus
}
#endif

#endif
