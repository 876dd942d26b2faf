#pragma once
// A program started with a standard stream closed (a launcher that hands it none, or `2>&-`) would give
// that descriptor number to the next file or socket it opens: the X connection, the device lock, the
// Secret Service's connection. Every later write meant for the stream, a sign-in log line on standard
// error or a switch's line on standard output, would then land in that file or connection instead.

namespace zv::shell {

// Opens each of standard input, output and error that is closed on /dev/null, so that what is written
// to it goes nowhere, as for a program that has no console. Runs first in main, before anything opens a
// file; a stream that is open is left as it is.
void keep_standard_streams_open() noexcept;

}  // namespace zv::shell
