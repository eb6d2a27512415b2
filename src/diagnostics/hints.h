// Hints on standard error after an error: the nearest names of the
// vocabulary for an unknown mnemonic, the right form of a register or number
// written as other assemblers write it, and a mnemonic where a label was
// expected. They are "FILE:LINE:COLUMN: note: TEXT" lines after the error's
// own line; the console keeps its lines. Nothing here is computed unless an
// error is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "state/state.h"

namespace velmot {

// The mnemonics and directive names, as the statement loop knows them (the
// layers below it do not): set once, asked only when a hint is written.
using VocabularyList = std::vector<std::string_view> (*)();
void SET_VOCABULARY(VocabularyList list);

// Up to three names of names nearest to word by edit distance (a swap of two
// neighbours counts as one edit), the nearest first; none when nothing is
// near: one edit for a word of four characters, two for a longer one, and
// none for a shorter one (nearly every word of three letters is one edit
// from some mnemonic).
std::vector<std::string_view> NEAREST_NAMES(std::string_view word, const std::vector<std::string_view>& names);

// The note on a name that looks like a register outside R0..R7 / F0..F7, or
// like a number in another assembler's form ("hexadecimal is written
// X'1F"); empty for any other name.
std::string NAME_HINT(std::string_view name);

// After an error about the unknown mnemonic name at place: "unknown
// instruction 'MVOD'; did you mean 'MOVD'?", where a near name is known.
void NOTE_UNKNOWN_INSTRUCTION(std::string_view name, const SourcePlace& place);

// After an error about a name at place that is no label or constant: the
// name's NAME_HINT, or, for a mnemonic, that an operand may be missing
// before it.
void NOTE_UNDEFINED_NAME(std::string_view name, const SourcePlace& place);

}  // namespace velmot
