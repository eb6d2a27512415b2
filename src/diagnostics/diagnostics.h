// Error and warning lines of the reading pass, packed-name output, and the
// stop of the run on a failed file operation.
#pragma once

#include <cstdint>
#include <string>

#include "state/state.h"

namespace velmot {

// The numbers of the errors of the reading pass; their texts are ERROR_TEXT's.
enum ErrorNumber : int32_t {
    E_LABEL_TOO_LONG = 1,    // " Label to long"
    E_LABEL_DEFINED = 2,     // " Label already defined"
    E_INCLUDE_LEVEL = 3,     // " 3. level INC-File not allowed": no longer raised (include files nest, E_INCLUDE_DEPTH)
    E_CONST_EXPECTED = 4,    // " Constant expected"
    ILL_REG = 7,             // " Illegal register"
    E_SCALED_INDEX = 11,     // " Illegal scaled indexing"
    SYNTAX = 12,             // " Syntax Error"
    E_CONST_TOO_LONG = 13,   // " Constant to long"
    E_CONST_DECLARED = 14,   // " Constant Identifier already declared"
    E_REG_MASK = 16,         // " Illegal Register Mask"
    E_IMMEDIATE = 17,        // " Immediate not allowed"
    E_EXT_DUPLICATE = 18,    // " Duplicate EXT-Routine"
    E_EXT_UNKNOWN = 19,      // " Unknown EXT-Routine"
    E_CONST_RANGE = 20,      // " Constant out of range"
    E_BLOCK_COUNT = 21,      // " Illegal number ob bytes in MOVM/CMPM"
    E_OPTION = 24,           // " Illegal option"
    E_GENERATION_CODE = 25,  // " Illegal Opcode Generation-Code"
    E_DIV_ZERO = 26,         // " Division by zero" (in a constant expression)
    E_UNKNOWN_NAME = 27,     // " Unknown name in expression"
    E_TOKEN_TOO_LONG = 28,   // " Token longer than 80 characters"
    E_NAME_TOO_LONG = 29,    // " Name longer than 31 characters"
    E_INCLUDE_DEPTH = 30,    // " Include files nested deeper than 16" (MAX_INCLUDE_DEPTH)
    E_INCLUDE_CYCLE = 31,    // " Include file includes itself"
    E_ELSE_WITHOUT_IF = 41,  // " .ELSE without .IF"
    E_ENDIF_WITHOUT_IF = 42, // " .ENDIF without .IF"
    E_IF_WITHOUT_ENDIF = 43, // " .IF without .ENDIF"
    E_MACRO_NAME = 44,       // " Macro name is an instruction or directive"
    E_MACRO_WITHOUT_ENDM = 45,  // " .MACRO without .ENDM"
    E_ENDM_WITHOUT_MACRO = 46,  // " .ENDM without .MACRO"
    E_MACRO_DEFINED = 47,    // " Macro already defined"
    E_MACRO_ARGUMENTS = 48,  // " Too many macro arguments"
    E_EXPANSION_DEPTH = 49,  // " Macros nested deeper than 64"
    E_EXITM_OUTSIDE = 50,    // " .EXITM outside a macro"
    E_REPT_WITHOUT_ENDR = 51,  // " .REPT without .ENDR"
    E_ENDR_WITHOUT_REPT = 52,  // " .ENDR without .REPT"
};

// Text of error number i, empty for a number that has none.
const char* ERROR_TEXT(int32_t i);

// Writes the error line of the first error and sets ERROR; later calls write
// nothing. With -k (KEEP_GOING) every statement's first error is written,
// up to MAX_ERRORS in the run. True when the error was written (a caller
// may add a line of its own to it).
bool SHOW_ERROR(ErrorNumber i);

// SHOW_ERROR about an operand read earlier in the statement: the console
// line as SHOW_ERROR writes it (the reader's line and token), the line for
// editors at the operand's place (where its first token begins), naming the
// operand as written and, where it is another, the reader's token:
// "Immediate not allowed at '5' (found at 'R2')".
bool SHOW_ERROR_AT_OPERAND(ErrorNumber i, const SourcePlace& place);

// SHOW_ERROR with the line for editors at place, naming token (and the
// reader's token where it is another, as SHOW_ERROR_AT_OPERAND).
bool SHOW_ERROR_NAMING(ErrorNumber i, const SourcePlace& place, std::string_view token);

// SHOW_ERROR for a statement other than the one being read: the line of
// place (in its file) and the token given, as the console and the editors'
// line name them.
void SHOW_ERROR_AT(ErrorNumber i, const SourcePlace& place, std::string_view token);

// Whether one more error may be reported: always without -k; with it, the
// first MAX_ERRORS times, then false after one line that says so, on the
// console and on standard error.
bool ERROR_SLOT();

// The reading pass ends: after the first error, or with -k after MAX_ERRORS.
inline bool READING_STOPPED() { return G.ERROR && (!G.KEEP_GOING || G.ERRORS_CUT); }

// Writes the four characters of one integer of a packed label name.
void OUT_INT(int32_t wert);

// The end of a closing-phase error about a label that is not defined: the
// packed name, " not defined !" and a line end on the console, the error
// flag, and the line for editors at place, "WHAT NAME not defined".
// A name longer than twelve characters (long_id, see LONG_NAMES) is written
// whole instead of its packed twelve.
void SHOW_NOT_DEFINED(int32_t high, int32_t middle, int32_t low, int16_t long_id, const SourcePlace& place,
                      const std::string& what, int32_t list_at = -1);

// A packed label name as text, without its trailing blanks; the whole name
// where long_id names one of more than twelve characters.
std::string PACKED_NAME(int32_t high, int32_t middle, int32_t low, int16_t long_id = 0);

// " : Byte out-of-range " (size 1) or " : Word out-of-range " (size 2), for
// the value of the statement at place.
void SHOW_WARNING(int32_t size, const SourcePlace& place);

// One line for editors and logs: "FILE:LINE:COLUMN: KIND: TEXT", KIND being
// "error" or "warning". Every error and warning of the console has one.
// FILE is the path the source was opened by (an include file's as found,
// from the working folder); a place in an expansion is the place of its
// line in the macro's body. Then one note for each source the place lies
// within, innermost first: "FILE:LINE:COLUMN: note: in expansion of macro
// 'NAME'" (or "in expansion of .REPT") at the statement that invoked it,
// "FILE:LINE:COLUMN: note: included from here" at the .INCLUDE's operand.
// With -k and a listing an error line is also kept for the listing, under
// the line that begins at list_at in LIST_MEM (-1: the line of the last
// token read).
void WRITE_DIAGNOSTIC(const SourcePlace& place, const char* kind, const std::string& text, int32_t list_at = -1);

// A note that belongs to the line just written by WRITE_DIAGNOSTIC (it stays
// with it when -k holds the lines): "FILE:LINE:COLUMN: note: TEXT".
void WRITE_NOTE(const SourcePlace& place, const std::string& text);

// -k: from here on the lines for editors are held, and RELEASE_DIAGNOSTICS
// writes them at the end of the run in the order the source is read (by
// line and column, an include file's or an expansion's lines at the place
// that began them), each with the notes and lines that followed it, and
// the notice that errors were left out last. Lines without a place written
// before the first record stay first.
void HOLD_DIAGNOSTICS();
void RELEASE_DIAGNOSTICS();

// One line about the run itself (an option, a file): "velmot: KIND: TEXT".
void WRITE_RUN_DIAGNOSTIC(const char* kind, const std::string& text);

// Stops the run after a failed file operation with a message naming the file
// and the system's error; the exit status is the error number.
[[noreturn]] void IO_ERROR(const std::string& action, const std::string& file, int err);

}  // namespace velmot
