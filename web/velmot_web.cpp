// The page's entry point into the library: a source text in, the image
// file, the listing, the console text and the diagnostics out, held in the
// module's memory until the next call.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>

#include "velmot/velmot.h"

namespace {

const char* const SOURCE_NAME = "prog.s";

velmot::Result last;
std::string image, listing, diagnostics_json;
bool image_written = false;

// s as the text of a JSON string, quotes included.
std::string json_string(const std::string& s) {
    std::string j(1, '"');
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            j.push_back('\\');
            j.push_back(c);
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            j.append(esc);
        } else {
            j.push_back(c);
        }
    }
    j.push_back('"');
    return j;
}

const char* severity_name(velmot::Severity s) {
    switch (s) {
        case velmot::Severity::error: return "error";
        case velmot::Severity::warning: return "warning";
        case velmot::Severity::note: return "note";
    }
    return "error";
}

}  // namespace

extern "C" {

// Assembles the source as prog.s in the format (the values of
// velmot::Format) for a ROM of rom_kbytes, with the listing (and its code
// column) where listing is set and going on after errors where keep_going
// is set; returns the exit status the command would return.
EMSCRIPTEN_KEEPALIVE int velmot_assemble(const char* source, int format, int rom_kbytes, int listing_wanted,
                                         int keep_going) {
    velmot::Options options;
    options.format = static_cast<velmot::Format>(format);
    options.rom_kbytes = rom_kbytes;
    options.listing = listing_wanted != 0;
    options.listing_code = listing_wanted != 0;
    options.keep_going = keep_going != 0;
    last = velmot::assemble(SOURCE_NAME, source, options);
    image_written = false;
    for (const velmot::Output& o : last.files) image_written = image_written || o.kind == "image";
    image = last.image();
    listing = last.listing();
    diagnostics_json = "[";
    for (const velmot::Diagnostic& d : last.diagnostics) {
        if (diagnostics_json.size() > 1) diagnostics_json.push_back(',');
        diagnostics_json.append("{\"file\":").append(json_string(d.file));
        diagnostics_json.append(",\"line\":").append(std::to_string(d.line));
        diagnostics_json.append(",\"column\":").append(std::to_string(d.column));
        diagnostics_json.append(",\"severity\":\"").append(severity_name(d.severity));
        diagnostics_json.append("\",\"text\":").append(json_string(d.text)).append("}");
    }
    diagnostics_json.push_back(']');
    return last.status;
}

// The outputs of the last call.
EMSCRIPTEN_KEEPALIVE const char* velmot_image_data() { return image.data(); }
EMSCRIPTEN_KEEPALIVE int velmot_image_size() { return static_cast<int>(image.size()); }
EMSCRIPTEN_KEEPALIVE int velmot_image_written() { return image_written; }
EMSCRIPTEN_KEEPALIVE const char* velmot_listing() { return listing.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* velmot_console() { return last.console.c_str(); }
// The diagnostics as a JSON array of {file, line, column, severity, text}.
EMSCRIPTEN_KEEPALIVE const char* velmot_diagnostics() { return diagnostics_json.c_str(); }

}  // extern "C"
