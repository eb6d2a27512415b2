// The make rule of a run (-MD): "IMAGE: SOURCE INCLUDE..." in IMAGE.d, so
// that make rebuilds the image when any file it was assembled from changes.
#pragma once

#include <string>

namespace velmot {

// The name of the file of the rule: the image's name with ".d" appended.
std::string MAKE_RULE_FILE_NAME();

// A file name as make reads it in a rule: a blank or tab escaped by a
// backslash (the backslashes before it doubled), "$" doubled, "#" escaped.
std::string MAKE_ESCAPED(const std::string& name);

// Writes the rule, one line ended by a line feed: the image (with -lanes the
// file of each lane), a colon, and
// every file read (the source, then the include files in the order they
// were opened, each once; standard input is no file and is left out).
// Written with the other outputs of the run.
void WR_MAKE_RULE();

}  // namespace velmot
