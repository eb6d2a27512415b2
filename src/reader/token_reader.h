// The token reader: GETST delivers the next token in ST with the lookahead in
// C, GET_C skips to the next character that is not blank, NEW_LINE finishes
// the current line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmot {

void GETST();
void GET_C();
void NEW_LINE();

// Makes the source text from..to of the file being read the current token,
// as GETST would deliver one token there: ST the text (capitals outside
// quotes), its place that of from, C the lookahead after it. The reader
// stands after from; where it has read beyond `to` already, it read a token
// that began at from, and only ST changes.
void READ_TOKEN_TEXT(std::size_t from, std::size_t to);

// Appends one character to the listing text buffer.
void LIST_APPEND(char c);

// Reads the next n characters of the source file as they are (n at most
// what is left before its end), into the listing text too.
void READ_RUN(std::size_t n);

// The line ends among the n characters at `at` of INFI, about to be read as
// characters of an item (a quoted item, a string): they count no line of
// the console's numbers (LINE_NR), but the places for editors are those of
// the text: LINE_PLACE goes on by one line for each, and LINE_START (from
// which columns count) is the start of the last line begun.
void COUNT_TEXT_LINES(const char* at, std::size_t n);

// Copies the characters read from the source file that the listing text
// counts already but holds not yet (they are copied a line at a time). Done
// before the file being read is closed or changed; LIST_MEM is complete
// after it.
void FLUSH_LIST_TEXT();

// At the end of reading: FLUSH_LIST_TEXT, unless the whole listing text
// is a piece of the main file's text. Then that file is kept open in
// LIST_SOURCE instead, and its text serves as the listing text: a large
// listing is not copied into fresh memory.
void KEEP_LIST_TEXT();

// The listing text LIST_MEM[from..to] (range-checked as LIST_MEM), and the
// end of the memory that may be read behind it; after KEEP_LIST_TEXT.
const char* LIST_TEXT(int32_t from, int32_t to);
const char* LIST_TEXT_END();

// Notes where the source line of the record being opened begins in the
// listing text: the line on which its first token began, however many line
// ends the reader has passed since.
void SET_LIST_POI();

}  // namespace velmot
