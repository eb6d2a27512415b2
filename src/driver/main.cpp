#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/info_options.h"

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    if (velmot::INFO_OPTION(args)) return 0;
    return velmot::RUN(args);
}
