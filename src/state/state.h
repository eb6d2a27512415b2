// The shared state of one assembler run: every table, counter and text of
// the run lives in the one object `G`, which `RESET_RUN_STATE` puts back into
// its initial state so that many sources can be assembled in one process.
//
// The names follow the program's design and are partly German; a key:
//   ST      the current token (STring)        C        the lookahead character
//   ZAHL    number: the value last converted  KONST_*  .EQU constants (KONSTante)
//   INFI    input file (the one being read)   TRENNER  token separators
//   MEM_AR  the code image (MEMory ARray)     MEM_POI  its next free byte (POInter)
//   INST_*  statement records (INSTRuctions)  INSTRUC  the record being built
//   MODUS   addressing mode; _S the source    DISP1/2  displacements
//   IMME    immediate size                    TYPUS    statement class
//   HOCH, MITTE, UNTEN   high, middle, low part of a packed label name
//   LIMES, START         the bound and the start of the label search
//   SOURCE_* label references (the referring, "source" side): SOURCE_ZIEL
//            their target (Ziel), SOURCE_INS the record, SOURCE_OFF/SIZ the field
//   RECH_*  deferred calculations (RECHnung); SUM_I their running sum
//   LIST_*  the listing text and its positions (LIST_COU count, LIST_POI pointer)
//   MIF_FILE the image file name, whatever the format
//   OP_*    opcode table and the instruction being built (OP_PATT pattern)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "state/operand_kinds.h"
#include "state/source_file.h"

namespace velmot {

// ---------------------------------------------------------------- capacities
constexpr int MAX_ROM = 512 * 1024;   // the largest ROM of the size options, in bytes (-512)
// The code image, the statement records and the label references hold a
// largest ROM full of code: a record for each of its bytes and the end entry
// after the last, a label reference for every two bytes (an opcode and a
// displacement), and four times its bytes in emission order, for the bytes a
// shrunk displacement leaves behind in its record. Their tables cost only the
// pages a run writes.
constexpr int MAX_BYTE = 4 * MAX_ROM - 1;  // last index of the code image
constexpr int MAX_INST = MAX_ROM + 1;      // statement records
constexpr int MAX_SLAB = MAX_ROM / 2;      // label references
constexpr int LAB_MAX = 4095;      // last label table entry
constexpr int LAB_LENG = 12;       // characters of a label packed into three integers
constexpr int NAME_LENG = 31;      // significant characters of a name: label, constant, external routine
constexpr int KON_MAX = LAB_MAX;   // constants: as many as labels
constexpr int KON_LENG = 40;       // characters of a constant value
constexpr int MAX_EXT = 100;       // last index of the external routines
constexpr int MAX_ALI = 100;       // alignment records
constexpr int RECH_MAX = 2000;     // calculation list entries
constexpr int MAX_LIST = 1000000;  // listing text buffer
constexpr int ST_LENG = 80;        // current token, file names
constexpr int OP_ZAHL = 353;       // rows of the opcode table
constexpr int LINEDELTA = 1000;    // progress count step
constexpr int MAX_ERRORS = 100;    // errors reported with -k
constexpr int MAX_INCLUDE_DEPTH = 16;  // include files open one inside the other (17 files with the main file)
constexpr int MAX_SOURCE_STACK = 64;   // sources waiting below the one being read (SOURCE_STACK)

// ------------------------------------------------------------------- console
// All console output of the program goes through this stream.
std::ostream& CONSOLE();
void SET_CONSOLE(std::ostream* stream);  // nullptr: standard output
bool CONSOLE_IS_STANDARD_OUTPUT();       // no stream set

// The diagnostics for editors and logs ("FILE:LINE:COLUMN: error: TEXT")
// go through this stream.
std::ostream& DIAGNOSTICS();
void SET_DIAGNOSTICS(std::ostream* stream);  // nullptr: standard error

// ------------------------------------------------------------- early stop
// Ends a run before its end: thrown by the range check and by failed file
// operations, caught by RUN, which returns the status as the exit status.
struct RunStop {
    int status;
};

// -------------------------------------------------------------- range check
// Stops the run at once with exit status 201 and a console message naming
// the table and its capacity.
[[noreturn]] void RANGE_ERROR(const char* table, long index, long low, long high);

inline long CHECK_RANGE(const char* table, long value, long low, long high) {
    if (value < low || value > high) [[unlikely]]
        RANGE_ERROR(table, value, low, high);
    return value;
}

// Zeroed storage for the tables of the run state, taken from one region of
// fresh zero pages (state.cpp). A table never writes its storage when it is
// constructed, so a page costs time and memory only when a run uses it;
// RESET_RUN_STATE hands the whole region back for fresh zero pages.
void* TABLE_STORAGE(std::size_t bytes, std::size_t align);

// Whether a value-initialised T is all zero bytes, so that zeroed storage
// already holds T{} in every entry. Other types are constructed entry by
// entry on first use (see Table).
template <typename T>
inline constexpr bool ZERO_BYTES_INITIAL = std::is_arithmetic_v<T>;

// A table with the index range LO..HI; every index is checked. The entries
// start as T{} and live in TABLE_STORAGE. PAD entries of storage follow HI
// that no index reaches: room for a read of a fixed size that begins at an
// entry and may run beyond HI.
template <typename T, int LO, int HI, int PAD = 0>
class Table {
    static_assert(std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T>);

public:
    explicit Table(const char* name)
        : name_(name), data_(static_cast<T*>(TABLE_STORAGE(sizeof(T) * (HI - LO + 1 + PAD), alignof(T)))) {}
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    T& operator[](long i) {
        if (i < LO || i > HI) [[unlikely]]
            RANGE_ERROR(name_, i, LO, HI);
        build_to(i);
        return data_[i - LO];
    }
    const T& operator[](long i) const {
        if (i < LO || i > HI) [[unlikely]]
            RANGE_ERROR(name_, i, LO, HI);
        build_to(i);
        return data_[i - LO];
    }
    // The entries first..last (first <= last) as one array, for a loop over
    // them: the range is checked here once, as every index in it would be,
    // and a fault names the first index outside, as a loop from first up
    // would meet it.
    T* range(long first, long last) {
        if (first < LO || first > HI) [[unlikely]]
            RANGE_ERROR(name_, first, LO, HI);
        if (last > HI) [[unlikely]]
            RANGE_ERROR(name_, HI + 1L, LO, HI);
        build_to(last);
        return data_ + (first - LO);
    }

private:
    // Entries of a type whose T{} is not zero bytes are constructed when an
    // index at or beyond them is first used, the lowest first.
    void build_to(long i) const {
        if constexpr (!ZERO_BYTES_INITIAL<T>) {
            if (built_ < i) [[unlikely]]
                for (; built_ < i; ++built_) new (data_ + (built_ + 1 - LO)) T{};
        }
    }

    const char* name_;
    T* data_;
    mutable long built_ = LO - 1;  // highest index constructed (types that are not zero bytes)
};

// Copies the characters of a string literal (not its terminating zero) to
// d and returns the place behind them: no count of them written by hand.
template <std::size_t N>
inline char* PUT_LITERAL(char* d, const char (&text)[N]) {
    std::memcpy(d, text, N - 1);
    return d + (N - 1);
}

// Copies n <= 16 bytes with a few fixed-size moves, all loads before the
// stores (so the two may overlap), instead of a call of memmove: tokens and a
// record's bytes are short.
inline void COPY_SHORT(void* dest, const void* src, std::size_t n) {
    char* const d = static_cast<char*>(dest);
    const char* const p = static_cast<const char*>(src);
    if (n >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + n - 8, 8);
        std::memcpy(d, &head, 8);
        std::memcpy(d + n - 8, &tail, 8);
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        std::memcpy(d, &head, 4);
        std::memcpy(d + n - 4, &tail, 4);
    } else if (n > 0) {
        const char first = p[0], middle = p[n / 2], last = p[n - 1];
        d[0] = first;
        d[n / 2] = middle;
        d[n - 1] = last;
    }
}

// ------------------------------------------------------------------- texts
// A text of at most N characters; appending beyond N drops the character.
template <int N>
class Text {
public:
    Text() = default;
    Text(std::string_view s) { assign(s); }
    void clear() { len_ = 0; }
    int size() const { return len_; }
    bool empty() const { return len_ == 0; }
    void push_back(char c) {
        if (len_ < N) buf_[len_++] = c;
    }
    // As push_back of each character of s, copied at once (s may lie in
    // buf_). Speed: a token is short, so up to 16 characters are copied
    // with a few fixed-size moves (all loads before the stores) instead of
    // a call of memmove.
    void append(std::string_view s) {
        const std::size_t n = s.size() < static_cast<std::size_t>(N - len_) ? s.size() : N - len_;
        if (n > 16)
            std::memmove(buf_ + len_, s.data(), n);
        else
            COPY_SHORT(buf_ + len_, s.data(), n);
        len_ += static_cast<int>(n);
    }
    void assign(std::string_view s) {
        len_ = 0;
        append(s);
    }
    // Character at position i, counted from 0; '\0' beyond the end.
    char at(int i) const { return (i >= 0 && i < len_) ? buf_[i] : '\0'; }
    char& operator[](int i) { return buf_[i]; }
    // For a reader that fills the text in place: the buffer of N characters,
    // and the length of what it wrote there (n <= N).
    char* data() { return buf_; }
    void set_size(int n) { len_ = n; }
    char back() const { return len_ > 0 ? buf_[len_ - 1] : '\0'; }
    void erase_first() {
        if (len_ > 0) {
            if (len_ <= 17)
                COPY_SHORT(buf_, buf_ + 1, len_ - 1);  // loads before stores: the overlap is safe
            else
                std::memmove(buf_, buf_ + 1, len_ - 1);
            --len_;
        }
    }
    void pop_back() {
        if (len_ > 0) --len_;
    }
    void resize(int n) {
        if (n < len_) len_ = n;
    }
    std::string_view view() const { return std::string_view(buf_, len_); }
    std::string str() const { return std::string(buf_, len_); }
    bool operator==(std::string_view s) const { return view() == s; }
    template <int M>
    bool operator==(const Text<M>& o) const { return view() == o.view(); }

private:
    int len_ = 0;
    char buf_[N > 0 ? N : 1]{};
};

// A Text<N>{} is all zero bytes: no characters, an empty buffer.
template <int N>
inline constexpr bool ZERO_BYTES_INITIAL<Text<N>> = true;

using ShortText = Text<LAB_LENG>;   // the packed part of a label name
using NameText = Text<NAME_LENG>;   // labels, external routines, constant names
using LongText = Text<ST_LENG>;     // tokens and file names

// A place in the source files, for the diagnostics that editors read: the
// file (an index in SOURCE_NAMES), the line within that file, the column
// (1-based) where a token begins.
struct SourcePlace {
    int32_t file = 0;
    int32_t line = 1;
    int32_t column = 1;
};

// The general addressing modes of the NS32K, as the 5-bit gen field holds
// them. Modes 0..7 are the registers R0..R7 (F0..F7 in floating-point
// operands), 8..15 register relative d(R0)..d(R7).
enum AddressingMode : int32_t {
    NO_MODE = -1,
    REG_REL = 8,         // d(Rn): 8 + n
    FP_MEM_REL = 16,     // d2(d1(FP))
    SP_MEM_REL = 17,     // d2(d1(SP))
    SB_MEM_REL = 18,     // d2(d1(SB))
    IMMEDIATE = 20,
    ABSOLUTE = 21,       // @n
    EXTERNAL = 22,       // EXT(n)+m
    TOP_OF_STACK = 23,   // TOS
    FP_REL = 24,         // d(FP)
    SP_REL = 25,         // d(SP)
    SB_REL = 26,         // d(SB)
    PC_MEMORY = 27,      // a label, or d(PC)
    SCALED_B = 28,       // base[Rn:B]; W, D and Q follow
    SCALED_W = 29,
    SCALED_D = 30,
    SCALED_Q = 31,
};

// An operand descriptor: one general operand as the parser read it, until
// the encoder of the same statement has written it.
struct Operand {
    int32_t MODUS = -1;    // addressing mode 0..31 (AddressingMode), -1 none
    int32_t MODUS_IN = 0;  // the base operand's mode of a scaled index
    int32_t INDEX = -1;    // the index byte of a scaled index, -1 none
    int32_t DISP1 = 0;     // displacement, outer displacement, address, or immediate (its low half)
    int32_t DISP2 = 0;     // inner displacement (d2(d1(FP))), or the offset of EXT(n)+m
    int32_t HIGH = 0;      // upper half of an 8-byte immediate
    Text<NAME_LENG + 2> LAB;  // the label of a label operand (mode 27), with a :D suffix
    SourcePlace PLACE;     // where the operand is written
    OperandKind KIND = OperandKind::NONE;  // what it may be, as its instruction's row says
    int32_t LAB_OFFSET = 0;  // the constant offset of a label written TAB+4
    bool PC_NUM = false;   // mode 27 with a number before (PC), not a label
    int32_t DEFERRED = -1; // an immediate whose expression names labels: its entry in DEFERRED_FIELDS, -1 none
};

// A general operand that does not fit its kind (KIND_FAULT), as it was
// read: the error, and where the operand is written.
struct OperandFault {
    int32_t error = 0;  // 0: none
    SourcePlace place;
};

// What a source being read is: a file from disk (the main file, an include
// file), or a text of the assembler's own given to its SourceFile with
// SourceFile::assign (such as an expansion), which has no identity on disk.
enum class SourceKind : uint8_t { DISK_FILE, TEXT };

// A source that waits below the one being read (SOURCE_STACK): the source
// itself with its read position, and what the reader needs to go on in it
// exactly where it stopped. While a source is read these values live in
// the reader's fields of the run state named on the right.
struct SourceFrame {
    SourceFile file;             // INFI: the source, at the position after the last character read
    SourceKind kind = SourceKind::DISK_FILE;  // SOURCE_KIND
    int32_t file_index = 0;      // FILE_INDEX: its name for messages, an index in SOURCE_NAMES
    LongText file_name;          // FILE_NAME: its name in the console's error lines
    SourcePlace invoked;         // SOURCE_INVOKED: where it was begun (the .INCLUDE's operand)
    char c = ' ';                // C: its lookahead
    int32_t line_ref = 0;        // LINE_REF: the base of its line numbers
    int32_t line_nr = 0;         // LINE_NR when the source above it began
    std::size_t line_start = 0;  // LINE_START: where its line being read begins
    SourcePlace line_place;      // LINE_PLACE: file and line of its line being read
    int32_t list_begin = 1;      // LIST_INCLUDED: where its text begins in LIST_MEM
    std::string list_held;       // its text read ahead when the source above began, listed after that one
    int32_t list_held_line = 0;  // where in list_held the line of its lookahead begins
};

// Where a source was begun (an .INCLUDE, a macro's invocation; file -1 for
// the main file), and what it is.
struct SourceBegun {
    SourcePlace at{-1, 1, 1};
    SourceKind kind = SourceKind::DISK_FILE;
};

// An immediate whose expression names labels, valued in the closing phase
// (a LABEL_FIELD entry of the calculation list): the record that holds it,
// its offset there as written, the label references recorded before it
// (those of its record before it shrink, and it moves with them), its size
// and its expression.
struct DeferredField {
    int32_t record = 0;
    int32_t offset = 0;
    int32_t refs_before = 0;
    int32_t size = 0;
    int32_t labels = 0;  // labels defined before it: the place of its local references
    std::string text;
    SourcePlace place;
};
constexpr uint8_t LABEL_FIELD = 15;  // calculation list: a DeferredField (RECH_VAR its index)

// An error line of a failed run's listing: where in LIST_MEM the line it
// stands under begins, and its text.
struct ListedError {
    int32_t list_at = 1;
    std::string text;
};

// A source file read by the run: its name and its identity on disk.
struct InputFile {
    std::string name;
    unsigned long long dev = 0, ino = 0;
};

// A run in memory reads its sources through this: the text of a path, or
// nothing when there is no such file.
using SourceReader = std::function<std::optional<std::string>(const std::string& path)>;

// An error or warning as a record, kept in a run in memory beside the line
// that standard error gets: the file, line and column of a place in a
// source, or an empty file and 0, 0 for a message about the run itself.
struct DiagnosticRecord {
    std::string file;
    int32_t line = 0;
    int32_t column = 0;
    const char* kind = "error";  // "error", "warning" or "note"
    std::string text;
};

// An output file written to a temporary beside its target and renamed over
// it when every output of the run is complete; or, when the name is a pipe,
// a terminal, a device, a FIFO or a socket, its whole text, written to the
// name as given when every output is complete.
struct PendingOutput {
    std::string name;    // as given, for messages
    std::string temp;    // the temporary file; empty for a direct output
    std::string target;  // the file it replaces (symbolic links resolved)
    std::string text;    // a direct output's text
};

// A macro: its name, its parameters (in capitals) and its body, the lines
// between .MACRO and .ENDM as written.
struct Macro {
    std::string name;
    std::vector<std::string> params;
    std::string body;
    SourcePlace place;  // where its .MACRO stands
};

// Where the lines of an expansion (a source of the assembler's own) come
// from, for the lines for editors: line k of the expansion is line
// first_line + (k - 1) % lines of the source `file` (the body's lines, a
// repetition's again and again), and the expansion was begun at `invoked`.
struct ExpansionOrigin {
    std::string name;     // the macro's name, or .REPT
    int32_t file = -1;    // the body's source (an index of SOURCE_NAMES), -1: not an expansion
    int32_t first_line = 1;
    int32_t lines = 1;
    SourcePlace invoked;
    std::vector<int32_t> line_lengths;  // of the body's lines: a column beyond one stands at its end
};

// An .IF (or .IFDEF, .IFNDEF) whose .ENDIF has not come yet.
struct Conditional {
    SourcePlace place;       // where its directive stands
    bool taken = false;      // one of its branches has been assembled (the one now, or an earlier)
    bool else_seen = false;  // its .ELSE has come
};

// The sorted index POINTER of the label table: positions 0..LABELS hold the
// entry numbers in descending order of packed names. The label table
// (src/labels) may let the positions fall behind while labels are defined;
// it then sets `refresh`, which the first read of a position calls.
struct LabelIndex {
    int32_t& operator[](long i) {
        if (refresh != nullptr) [[unlikely]]
            refresh();
        return slots[i];
    }
    Table<int32_t, 0, LAB_MAX> slots{"POINTER"};
    void (*refresh)() = nullptr;  // set while the positions are behind
};
constexpr int LABEL_HASH_SLOTS = 8192;  // open addressing, at most half full

// Numeric local labels: a label whose name is a decimal number ("1:") may be
// defined any number of times; "1B" names its nearest definition before the
// reference, "1F" the nearest after it.
//
// The number of digits of a name that is a number, else 0.
inline std::size_t NUMBER_NAME(std::string_view name) {
    std::size_t i = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
    return i == name.size() ? i : 0;
}
// The number of digits of a local reference ("12B", "12F"), else 0.
inline std::size_t LOCAL_REFERENCE(std::string_view name) {
    if (name.size() < 2 || (name.back() != 'B' && name.back() != 'F')) return 0;
    return NUMBER_NAME(name.substr(0, name.size() - 1));
}

// A label reference written as a number ("1") or a local reference ("1B",
// "1F"), for the closing phase: the label it names is settled there, once
// every label is known (a label of the very name "1B" comes first).
struct NumberReference {
    int32_t ref;          // the label reference (SOURCE_*)
    int32_t labels;       // labels defined before it
    int32_t high, middel, low;  // its packed name as written
    int16_t long_id;
    char kind;            // 'B', 'F', or 0 for a number alone
    std::string number;   // the number as written
};

// A label term of a data item written as a local reference: the entry of the
// calculation list and the labels defined before it.
struct NumberTerm {
    int32_t entry;
    int32_t labels;
};

// Branch folding at a BR, carried out in the closing phase: references
// lowest..own - 1 that name one of the labels bottom..top (the labels on the
// BR) are to name the BR's own target, reference own.
struct BranchFold {
    int32_t own, lowest, top, bottom;
};

// The hash of a name for a table keyed by names: looked up with a view of
// the token, no text is built (FNV-1a over its characters).
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        uint64_t h = 0xCBF29CE484222325u;
        for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
        return static_cast<std::size_t>(h);
    }
};

// The image formats, the values of OUTFORM: the rows of the format table
// (output/formats.h).
enum ImageFormatId : int32_t {
    FORMAT_MIF = 0,
    FORMAT_HEX_TEXT = 1,  // the default
    FORMAT_BINARY = 2,
    FORMAT_INTEL_HEX = 3,
    FORMAT_SRECORDS = 4,
    FORMAT_COE = 5,
    FORMAT_C_ARRAY = 6,
    FORMAT_COUNT  // the number of formats
};

// -------------------------------------------------------------- run state
struct RunState {
    RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Driver: run settings and the error flag.
    int32_t OUTFORM = FORMAT_HEX_TEXT;  // image format: its row in the format table (output/formats.h)
    std::string MIF_FILE;        // name of the image file, used whole
    int32_t ROM_SIZE = 1;  // ROM size: kbytes while the options are read, then bytes
    int32_t LANES = 1;       // -lanes: byte lanes written as one file each; 1: the image as one file
    int16_t FILL_BYTE = -1;  // -fill: the byte of unused ROM space and alignment gaps; -1: the format's
    int32_t WORD_WIDTH = 32;  // -w8, -w16, -w32: bits of a word of the hex text and MIF files
    bool LIST_FILE = false;  // -list: a listing file is written
    bool LIST_CODE = false;  // -code: the listing shows the code bytes
    bool SYM_FILE = false;   // -sym: the symbol file, the first argument with ".SYM" appended
    std::vector<std::string> INCLUDE_DIRS;  // folders of the -I options, searched for include files in order
    LongText FILE_NAME;          // name shown in error messages
    LongText MAIN_NAME;          // first argument, its first 80 characters
    std::string FIRST_ARG;       // first argument in full: opens the source ("-": standard input)
    bool STDIN_SOURCE = false;   // the source is standard input (first argument "-"), named "<stdin>"
    std::string OUTPUT_STEM;     // the listing and the symbol file are named after it: the first argument, "stdin" for "-"
    bool MAKE_RULE = false;      // -MD: the make rule of the image is written into IMAGE.d
    std::vector<InputFile> INPUT_FILES;        // the source and every include file opened
    std::vector<PendingOutput> PENDING_OUTPUTS;  // outputs written, not yet committed
    // A run in memory: the main file is MAIN_TEXT, the other sources come
    // from READ_SOURCE, the outputs are kept as texts (COMMITTED_OUTPUTS)
    // instead of files, and every error and warning is kept as a record too.
    // Nothing touches the file system.
    bool IN_MEMORY = false;
    std::string_view MAIN_TEXT;                 // the text of FIRST_ARG, in the caller's memory
    const SourceReader* READ_SOURCE = nullptr;  // every other path; none: no other source is found
    std::vector<std::string> MEMORY_PATHS;           // the paths read in memory; a file's identity is its index + 1
    std::vector<PendingOutput> COMMITTED_OUTPUTS;    // in memory: the outputs, complete, in the order written
    std::vector<DiagnosticRecord> DIAGNOSTIC_RECORDS;  // in memory: the errors and warnings, in order
    bool ERROR = false;  // an error was reported: no later phase runs, no file is written
    bool KEEP_GOING = false;     // -k: the reading pass goes on after an error
    int32_t ERRORS_SHOWN = 0;    // errors reported so far (counted with -k)
    bool ERRORS_CUT = false;     // -k: MAX_ERRORS were reported, the rest are not
    bool STATEMENT_FAILED = false;  // the statement being read has reported an error
    SourcePlace ERROR_PLACE;     // the token of the last error reported
    std::vector<ListedError> LISTED_ERRORS;  // -k with a listing: each error's line, for the listing of a failed run
    bool ROM_OVERFLOW = false;   // the image is larger than the ROM (written all the same)

    // Token reader.
    char C = ' ';  // the lookahead: the first character after the token that is not blank
    LongText ST;  // the current token (at most 80 characters)
    bool DATA_TRENNER = false;   // separators widened by "+" and "-"
    bool STOP = false;  // the token being read is complete
    bool FOUND = false;  // scratch: the last quoted (false) or bracketed (true) item
    SourceFile INFI;  // the source being read: the main file, an include file or a text
    SourceFile LIST_SOURCE;  // the main file after reading, when the listing text is its text: not copied
    int32_t LINE_NR = 0;  // lines completed so far, in all source files together
    int32_t LINE_STEP = LINEDELTA;  // line count at which the next progress count is written
    int32_t LINE_REF = 0;  // base of the line numbers of the file being read
    bool INC_FILE = false;  // an include file (or a text) is being read: SOURCE_STACK holds the sources below it
    bool SOURCE_END_HELD = false;  // the end of the source being read does not lead back yet (.INCLUDE reads its operand)
    std::vector<SourceFrame> SOURCE_STACK;  // the sources that wait below the one being read, the main file first
    SourceKind SOURCE_KIND = SourceKind::DISK_FILE;  // what the source being read is
    SourcePlace SOURCE_INVOKED;  // where the source being read was begun (the main file: line 1, column 1)
    Table<char, 1, MAX_LIST> LIST_MEM{"LIST_MEM"};  // the listing text: a copy of the source text in reading order
    int32_t LIST_COU = 0;  // characters in LIST_MEM
    const char* LIST_PENDING = nullptr;  // the last LIST_PENDING_N characters counted in LIST_COU, not yet copied: in INFI's text here
    std::size_t LIST_PENDING_N = 0;
    int32_t LIST_POI = 1;  // position in LIST_MEM at which the line being read begins
    int32_t LIST_OLD = 1;  // position at which the previous line began
    bool LIST_CTRL = false;  // the token's own line has been ended while reading it
    int32_t LIST_TOKEN = 1;      // position of the line on which the last token began
    std::size_t TOKEN_POS = 0;   // position in INFI of the last token's first character
    SourcePlace TOKEN_PLACE;     // where the last token began
    bool TOKEN_QUOTE = false;    // a plain token held a character constant's quote (as in 1+'A'); cleared by its reader
    bool LONG_ITEMS = false;     // a quoted item longer than ST may be read: its caller takes it from the text
    bool TOKEN_CUT = false;      // such an item was longer than ST
    SourcePlace LINE_PLACE;      // file and line of the line being read (its column unused)
    std::size_t LINE_START = 0;  // position in INFI of the line being read
    int32_t FILE_INDEX = 0;      // the file being read: an index in SOURCE_NAMES
    std::vector<std::string> SOURCE_NAMES;  // the main file as named on the command line, then each source begun (an include as the path it was found at)
    std::vector<SourceBegun> SOURCE_BEGUN;  // per SOURCE_NAMES entry: where and as what that source was begun
    int32_t LIST_INCLUDED = 1;   // position in LIST_MEM at which the text of the source being read begins
    int32_t LIST_ADDED = 0;      // line ends in LIST_MEM that are no source text (where a file's text begins or ends mid-line)

    // Numbers.
    bool KONSTANTE = false;  // the last token converted was a number
    int32_t ZAHL = 0;  // the value of the last number converted
    int32_t ZAHL_HIGH = 0;       // upper half of an 8-byte floating-point value
    bool DEFER_LABELS = false;   // the caller takes an expression with labels, valued in the closing phase
    bool ZAHL_DEFERRED = false;  // so was the last one: ST is its text, ZAHL a placeholder (cleared by the caller)

    // Statement records and the code image.
    // The code image, in emission order (records may leave stale bytes);
    // the listing reads eight bytes at a record's first.
    Table<uint8_t, 0, MAX_BYTE, 7> MEM_AR{"MEM_AR"};
    int32_t MEM_POI = 0;  // index of the next free byte of MEM_AR
    Table<int32_t, 1, MAX_INST> INST_MEM{"INST_MEM"};  // per statement record: index in MEM_AR of its first byte
    Table<int32_t, 1, MAX_INST> INST_LENG{"INST_LENG"};  // per statement record: its number of bytes
    Table<int32_t, 1, MAX_INST> INST_ADR{"INST_ADR"};  // per statement record: its address (closing phase)
    Table<int32_t, 1, MAX_INST> LIST_INST{"LIST_INST"};  // per statement record: position in LIST_MEM of its source line
    int32_t INSTRUC = 1;  // number of the statement record being built

    // Mnemonic search and the instruction being built.
    Text<8> ST8;  // the mnemonic search key: the token blank-filled to 8 characters
    int32_t TYPUS = 54;          // statement class of the statement being read (StatementClass)
    int32_t SIZE = 0;  // opcode bytes of the instruction being built (1..3)
    int32_t OP_PATTERN = 0;  // opcode bits of the instruction being built, bit 0 first emitted
    int32_t IMME = 0;  // size in bytes of an immediate or data item (0: none allowed)
    int32_t OP_NUM = 0;  // instruction statements so far (the summary's opcode count)
    int32_t OP_TEMP = 0;  // scratch: a register number found by name, an EXTS offset
    const OperandKind* OP_KINDS = nullptr;  // the kinds of the instruction's operands, from its row
    OperandFault OPERAND_FAULT;  // the first operand read in this statement that does not fit its kind

    // Constants.
    int32_t KONSTS = 0;  // .EQU constants defined
    Table<NameText, 1, KON_MAX> KONST_AR{"KONST_AR"};  // constant names
    Table<Text<KON_LENG>, 1, KON_MAX> KONST_WERT{"KONST_WERT"};  // constant value texts
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> KONST_INDEX;  // constant name -> its first entry in KONST_AR
    LongText OLD_ST;  // scratch: the name of the constant being defined

    // Data directives and deferred calculations.
    Table<uint8_t, 1, RECH_MAX> RECH_DEF{"RECH_DEF"};  // calculation list: entry kind (a size 1..8 ends an expression, or ADD/SUB_KONST/LADR)
    Table<int32_t, 1, RECH_MAX> RECH_VAR{"RECH_VAR"};  // calculation list: the constant, the packed name's first part, or the field position
    Table<int32_t, 1, RECH_MAX> RECH_VARM{"RECH_VARM"};  // calculation list: the packed name's middle part
    Table<int32_t, 1, RECH_MAX> RECH_VARL{"RECH_VARL"};  // calculation list: the packed name's last part
    Table<int16_t, 1, RECH_MAX> RECH_LONG{"RECH_LONG"};  // calculation list: the name's long id (LONG_NAMES)
    Table<SourcePlace, 1, RECH_MAX> RECH_PLACE{"RECH_PLACE"};  // calculation list: where the term stands
    int32_t RECH_ANZ = 0;  // entries in the calculation list
    std::vector<std::string> RECH_TEXT;  // the texts of LABEL_EXPRESSION entries (RECH_VARM indexes them)
    std::vector<DeferredField> DEFERRED_FIELDS;  // immediates valued in the closing phase
    bool MINUS_FLAG = false;  // the next data item or term is subtracted
    bool ENDE_RECH = false;  // the expression being read has ended
    int32_t SUM_I = 0;  // running sum of the deferred calculations (closing phase)

    // Conditional assembly: the open .IFs, the innermost last.
    std::vector<Conditional> CONDITIONALS;
    std::vector<int32_t> LIST_SKIPPED;  // with a listing: where each line passed over begins in LIST_MEM, in order

    // Macros and their expansions.
    std::vector<Macro> MACROS;
    std::unordered_map<std::string, int32_t, NameHash, std::equal_to<>> MACRO_INDEX;  // name -> its entry in MACROS
    int32_t EXPANSIONS = 0;  // macro expansions begun: the number of \@
    std::vector<int32_t> EXPANSION_DEPTH;  // per source (an index of SOURCE_NAMES): expansions it lies within, 0 for a file
    std::vector<ExpansionOrigin> EXPANSION_ORIGINS;  // per source (an index of SOURCE_NAMES): where an expansion's lines come from

    // Other directives.
    Table<NameText, 0, MAX_EXT> EXT_ROUT{"EXT_ROUT"};  // external routine names, numbered from 0
    int32_t EXT_ROUTS = -1;  // number of the last external routine (-1: none)
    Table<int32_t, 1, MAX_ALI> ALIGN_AR{"ALIGN_AR"};  // alignment requests: the alignment
    Table<int32_t, 1, MAX_ALI> ALIGN_IN{"ALIGN_IN"};  // alignment requests: the statement record aligned
    Table<int16_t, 1, MAX_ALI> ALIGN_FILL{"ALIGN_FILL"};  // alignment requests: the gap's byte + 1 (0: the format's filler)
    int32_t ALIGNS = 0;  // alignment requests
    int32_t ALIGN_FILLS = 0;  // alignment requests with a fill byte of their own

    // Peephole optimisation.
    bool OPTIMAL = false;  // .OPT_ON: peephole merges allowed
    bool MOV_NORM = false;  // the recorded move is a MOVi with a register destination
    bool MOV_SHORT = false;  // the recorded move is a MOVQi with a register destination
    bool MOV_FLOAT = false;  // the recorded move is a MOVF or MOVL with a register destination
    int32_t MOV_DEST = 0;        // the recorded move's destination register
    int32_t MOV_AGE = 2;         // statements begun since the move (1: the one right after it)
    int32_t MOV_IMME = 0;  // the recorded move's operand size in bytes

    // Operand descriptors: the first operand written is the source, the
    // second the destination.
    Operand SRC;        // the source operand
    Operand DEST;       // the destination operand
    Operand CHECK_SRC;  // the previous statement's source operand, kept by CHECK for its merge

    // Branch folding.
    int32_t BR_LIMIT = 1;  // the lowest label reference that branch folding may change
    int32_t BR_FOLD = 0;  // labels folded by BR

    // Label table.
    Table<int32_t, 0, LAB_MAX> HOCH{"HOCH"};  // label table: packed name, characters 1..4
    Table<int32_t, 0, LAB_MAX> MITTE{"MITTE"};  // label table: packed name, characters 5..8
    Table<int32_t, 0, LAB_MAX> UNTEN{"UNTEN"};  // label table: packed name, characters 9..12
    Table<int16_t, 0, LAB_MAX> LONG_ID{"LONG_ID"};  // label table: the name's characters beyond 12 (LONG_NAMES), 0 none
    Table<int32_t, 0, LAB_MAX> LABEL_ADR{"LABEL_ADR"};  // label table: the statement record the label stands on
    LabelIndex POINTER;  // the label entries in the order of their packed names
    Table<int16_t, 0, LABEL_HASH_SLOTS - 1> LABEL_HASH{"LABEL_HASH"};  // packed name -> entry + 1 (0: free slot)
    Table<int16_t, 0, LAB_MAX> LABEL_POS{"LABEL_POS"};  // entry -> its position in POINTER (while sorted by a refresh)
    bool LABEL_DUPLICATE = false;  // a name was defined twice: POINTER is kept entry by entry from then on
    int32_t LABELS = 0;  // labels defined
    int32_t LIMES = -1;  // exponent of the halving search: the largest k with 2^k <= LABELS
    int32_t START = 0;  // where the halving search starts: 2^LIMES
    int32_t LAB_IN = 0;  // position in POINTER found by the last search

    // Label references.
    Table<int32_t, 1, MAX_SLAB> SOURCE_LAB{"SOURCE_LAB"};  // label references: packed name, characters 1..4
    Table<int32_t, 1, MAX_SLAB> SOURCE_LABM{"SOURCE_LABM"};  // label references: packed name, characters 5..8
    Table<int32_t, 1, MAX_SLAB> SOURCE_LABL{"SOURCE_LABL"};  // label references: packed name, characters 9..12
    Table<int16_t, 1, MAX_SLAB> SOURCE_LONG{"SOURCE_LONG"};  // label references: the name's long id (LONG_NAMES)
    Table<int32_t, 1, MAX_SLAB> SOURCE_INS{"SOURCE_INS"};  // label references: the referring statement record
    Table<uint8_t, 1, MAX_SLAB> SOURCE_OFF{"SOURCE_OFF"};  // label references: offset of the displacement field in the record
    Table<uint8_t, 1, MAX_SLAB> SOURCE_SIZ{"SOURCE_SIZ"};  // label references: size of the field now (4, then shrunk)
    Table<bool, 1, MAX_SLAB> LONG_FLAG{"LONG_FLAG"};  // label references: written with :D, keeps four bytes
    Table<bool, 1, MAX_SLAB> FIXED_SIZE{"FIXED_SIZE"};  // grown once, never shrunk again (set by the closing phase only)
    Table<int16_t, 1, MAX_SLAB> SOURCE_ZIEL{"SOURCE_ZIEL"};  // label references: the label table entry found (0..LAB_MAX)
    Table<SourcePlace, 1, MAX_SLAB> SOURCE_PLACE{"SOURCE_PLACE"};  // label references: where the label is written
    Table<int32_t, 1, MAX_SLAB> SOURCE_ADDEND{"SOURCE_ADDEND"};  // label references: constant offset (TAB+4)
    int32_t S_LABELS = 0;  // label references recorded

    // Names longer than the twelve characters that a packed name holds: a
    // name is its packed first twelve characters and a long id, 0 for a
    // name of at most twelve, else its number here (from 1), so that two
    // names are the same exactly when both agree.
    std::vector<std::string> LONG_NAMES;
    std::unordered_map<std::string, int16_t, NameHash, std::equal_to<>> LONG_NAME_IDS;

    // Numeric local labels. The first definition of a number is the label
    // of that name, as any other; each further one has the long id -(i + 1),
    // LOCAL_NAMES[i] its number, so that every definition is a label of its own.
    std::unordered_map<std::string, std::vector<int32_t>, NameHash, std::equal_to<>> LOCAL_DEFS;  // number -> its label entries, in order
    std::vector<std::string> LOCAL_NAMES;
    std::vector<NumberReference> NUMBER_REFS;  // in the order recorded
    std::vector<NumberTerm> NUMBER_TERMS;      // in the order of their entries
    std::vector<BranchFold> BRANCH_FOLDS;      // in source order
};

// The one run state, an object at a fixed address: G.X is one addressing
// mode, no pointer to load first.
extern RunState G;

// Puts every table and counter of the run back into its initial state.
void RESET_RUN_STATE();

// Opens a source file of the run (the main file, an include file) by its
// path: from the file system, or in a run in memory MAIN_TEXT or through
// READ_SOURCE, each path with an identity of its own. False, with the file's open_error,
// when there is no such file or it cannot be read.
bool OPEN_SOURCE(SourceFile& file, const std::string& path);

// INC_VALUE(k) = 2 to the power k, 0 <= k <= 30 (range checked).
inline int32_t INC_VALUE(int k) {
    CHECK_RANGE("INC_VALUE", k, 0, 30);
    return int32_t{1} << k;
}

// Separator test of the token reader.
inline bool TRENNER(char c) {
    return c == ' ' || c == '(' || c == ')' || c == ',' ||
           (G.DATA_TRENNER && (c == '+' || c == '-'));
}

}  // namespace velmot
