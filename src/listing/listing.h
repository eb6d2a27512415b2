// The listing file: the source text as read, with the address (and with
// -code the bytes) of every statement record in front of its line.
#pragma once

namespace velmot {

// Writes the listing file after the image file.
void WR_LIST();

}  // namespace velmot
