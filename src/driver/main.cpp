/*
 * Passes the arguments after the program name to the informing options first and, if those
 * decline, to one assembly on files.
 */
#include <string>
#include <vector>

#include "driver/coloured_errors.h"
#include "driver/info_options.h"
#include "driver/standard_output.h"
#include "output/output_files.h"
#include "velmot/velmot.h"

int main(int argc, char** argv) {
    velmot::CATCH_INTERRUPTS();
    const velmot::ColouredErrors colour;
    velmot::StandardOutput standard_output;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    const int status =
        velmot::INFO_OPTION(args) ? 0 : velmot::assemble_files(velmot::parse_command_line(args));
    // A failed write turns status 0 into a failure here.
    return standard_output.finish(status);
}
