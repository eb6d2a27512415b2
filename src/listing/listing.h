// The listing file: the source text as read, with the address (and with
// -code the bytes) of every statement record in front of its line.
#pragma once

namespace velmot {

// Writes the listing file after the image file, with its console lines.
// Without `succeeded` (-k, a run with errors): no console line, and each
// error line of LISTED_ERRORS stands under the source line it belongs to,
// as "*** " and the error's line for editors.
void WR_LIST(bool succeeded);

}  // namespace velmot
