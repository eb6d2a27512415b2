// The lines of the source as the directives that work on whole lines read
// them (conditional assembly, macro and repetition bodies): the operand of
// a directive as the rest of its line, the first word of a line, a line's
// text, and the end of a line through the token reader, so that the line
// count and the listing text stay whole.
#pragma once

#include <string>
#include <string_view>

namespace velmot {

// Whether the quote character `c`, after the character `prev` (0 at the
// start of a text), begins a quoted text: as in the token reader, a single
// quote after a letter or digit belongs to its token, as in X'1F or B'101.
bool opens_quote(char prev, char c);

// The rest of the line of the token just read, from its lookahead on, as
// written, up to a comment outside quotes or the line end; empty where the
// token ended its line.
std::string REST_OF_LINE();

// The operand of the directive just read, as the rest of its line: blanks
// outside quotes dropped, letters in capitals outside quotes, up to a
// comment or the line end. Empty where the directive's token ended its line.
std::string OPERAND_OF_LINE();

// Finishes the directive's own line, where its token did not end it.
void FINISH_LINE();

// The first word of the line being read, in capitals (a directive such as
// .ENDIF, or anything else), and the whole line as written with its line end.
std::string FIRST_WORD();
std::string_view LINE_TEXT();

}  // namespace velmot
