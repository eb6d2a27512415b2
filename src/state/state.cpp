#include "state/state.h"

#include <iostream>
#include <new>


namespace velmot {

namespace {
std::ostream* console_stream = nullptr;
std::ostream* diagnostics_stream = nullptr;

alignas(RunState) unsigned char state_storage[sizeof(RunState)];
RunState* construct_state() { return new (state_storage) RunState(); }
}  // namespace

RunState& G = *construct_state();

std::ostream& CONSOLE() { return console_stream ? *console_stream : std::cout; }

std::ostream& DIAGNOSTICS() { return diagnostics_stream ? *diagnostics_stream : std::cerr; }

void SET_DIAGNOSTICS(std::ostream* stream) { diagnostics_stream = stream; }

void SET_CONSOLE(std::ostream* stream) { console_stream = stream; }

void RANGE_ERROR(const char* table, long index, long low, long high) {
    std::ostream& out = CONSOLE();
    out << "\nRange check error : index " << index << " outside table " << table << " ("
        << low << ".." << high << ", capacity " << (high - low + 1) << ")\n";
    out.flush();
    throw RunStop{201};
}

RunState::RunState() {
    // Entry 0 of the label table: the sentinel, twelve blanks, no record.
    HOCH[0] = MITTE[0] = UNTEN[0] = 0x20202020;  // four blanks in each
    LABEL_ADR[0] = -1;
    POINTER[0] = 0;
}

void RESET_RUN_STATE() {
    G.~RunState();
    new (&G) RunState();
}

}  // namespace velmot
