#pragma once

namespace tintweave::cli {

// A standard stream that the caller closed is held open on the null device
// the wrong way round (standard output read-only, so writing it fails), so
// that no file the run opens takes its number: the report could otherwise
// land inside the output file. Call once at start, before opening anything.
void guard_standard_streams();

}  // namespace tintweave::cli
