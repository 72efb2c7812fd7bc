#pragma once

namespace tintweave::cli {

// A standard stream that the caller closed is held open on the null device
// the wrong way round (standard output read-only, so writing it fails), so
// that no file the run opens takes its number: the report could otherwise
// land inside the output file. Call once at start, before opening anything.
void guard_standard_streams();

// Whether standard input is a terminal (on Windows, a console): a person
// typing, not a pipe, a file or the null device.
bool standard_input_is_terminal();

}  // namespace tintweave::cli
