/*
 * Gathers the whole rule in one string from the run's state, escaping each name as it is appended,
 * then passes it through an OutputFile, so it reaches its destination only at COMMIT_OUTPUTS.
 */
#include "output/make_rule.h"

#include <algorithm>
#include <vector>

#include "output/formats.h"
#include "output/output_files.h"
#include "state/state.h"

namespace velmot {

std::string MAKE_RULE_FILE_NAME() { return G.MIF_FILE + ".d"; }

std::string MAKE_ESCAPED(const std::string& name) {
    std::string out;
    std::size_t backslashes = 0;  // the backslashes just before the character
    for (const char c : name) {
        if (c == ' ' || c == '\t') {
            out.append(backslashes, '\\');
            out += '\\';
        } else if (c == '$') {
            out += '$';
        } else if (c == '#') {
            out += '\\';
        }
        out += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    return out;
}

void WR_MAKE_RULE() {
    // The targets: the image, or with -lanes the file of each lane.
    std::string rule;
    for (const std::string& target : IMAGE_FILE_NAMES(G.MIF_FILE, G.LANES))
        rule.append(rule.empty() ? "" : " ").append(MAKE_ESCAPED(target));
    rule += ':';
    // Holds pointers into INPUT_FILES, which must not change while the loop runs.
    std::vector<const std::string*> named;
    // Entry 0 is the source, skipped when it came from standard input.
    for (std::size_t i = G.STDIN_SOURCE ? 1 : 0; i < G.INPUT_FILES.size(); ++i) {
        const std::string& name = G.INPUT_FILES[i].name;
        if (std::find_if(named.begin(), named.end(), [&name](const std::string* n) { return *n == name; }) !=
            named.end())
            continue;
        named.push_back(&name);
        rule.append(" ").append(MAKE_ESCAPED(name));
    }
    rule += '\n';
    OutputFile file(MAKE_RULE_FILE_NAME());
    file.finish(file.put(file.start(), rule.data(), rule.size()));
}

}  // namespace velmot
