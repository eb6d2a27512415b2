// The sources being read, one inside the other: the main file at the bottom,
// the source being read on top, and between them the sources that wait, each
// where it stopped (SOURCE_STACK). The one on top lives in the reader's fields
// of the run state (INFI, C, LINE_REF, LINE_START, FILE_INDEX, FILE_NAME, ...),
// which the token reader reads and writes at every character; a source that
// waits keeps its values in its SourceFrame. .INCLUDE begins an include file
// on top of the source that names it; a text of the assembler's own (given
// to a SourceFile with SourceFile::assign) can be begun the same way. When
// the source on top ends, reading goes on in the one below exactly where it
// stopped: its lookahead, its line numbers, its name in messages, and in the
// listing text its next lines.
#pragma once

#include <cstdint>
#include <string>

#include "state/source_file.h"
#include "state/state.h"

namespace velmot {

// Begins reading `source` (a file opened, or a text given with
// SourceFile::assign) on top of the source being read, which waits in
// SOURCE_STACK from its lookahead on. `name` names the new source in the
// console's error lines (its first 80 characters) and, unless `path` is
// given (the path an include file was found at, which an editor opens from
// the working folder), in the lines for editors (whole, as SOURCE_NAMES'
// next entry); `invoked` is the place that begins it (the .INCLUDE's
// operand), which the lines for editors name in a note. The new source is read from its start
// with C a blank, its lines counted from 1; LINE_NR goes on counting the
// lines of every source. With a listing, the text that the source below has
// read beyond the line of its last token is held and listed after the new
// source's text, so that the new source's lines follow that line.
// A caller that limits its own nesting (.INCLUDE: MAX_INCLUDE_DEPTH) checks
// it first; beyond MAX_SOURCE_STACK sources waiting the run stops with
// status 201, as for any full table.
void PUSH_SOURCE(SourceFile&& source, SourceKind kind, const std::string& name, const SourcePlace& invoked,
                 const std::string& path = std::string());

// Ends the source being read, which must have one below it (INC_FILE), and
// goes on in that one where it stopped. Its listing text held at
// PUSH_SOURCE follows the ended source's text, on a line of its own.
void POP_SOURCE();

// The source being read has ended (it is at its end, and INC_FILE holds):
// POP_SOURCE, and again while the source below has ended too (an include
// file whose last line is an .INCLUDE ends with the file it includes).
void END_INCLUDE();

// End of the reading pass: the listing text is kept (KEEP_LIST_TEXT), every
// source is closed, the stack is empty. May be called again.
void CLOSE_SOURCES();

// Whether the source of SOURCE_NAMES entry file_index is being read or
// waits below the one being read (a source that has ended is neither).
bool SOURCE_BEING_READ(int32_t file_index);

// The include files being read: the sources of kind DISK_FILE above the main file.
int32_t INCLUDE_DEPTH();

// Whether the source is being read or waits already: a file is the same
// file on disk (device and inode) as one of kind DISK_FILE, a text has the
// same name as one of kind TEXT.
bool SOURCE_IS_OPEN(SourceKind kind, const SourceFile& source, const std::string& name);

// The names of the sources from the main file up to the one being read, as
// the lines for editors give them, joined by " -> ": "prog.s -> a.inc".
std::string SOURCE_CHAIN();

}  // namespace velmot
