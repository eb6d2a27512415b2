// The page: assembles the source on every edit and shows the image, the
// diagnostics, the console text and the listing; downloads the image file
// in the chosen format and ROM size.
"use strict";

// Each format: its number in the library, its default file name and type.
const FORMATS = {
  hex: { format: 1, file: "boot_rom.txt", type: "text/plain" },
  mif: { format: 0, file: "bootcode.mif", type: "text/plain" },
  bin: { format: 2, file: "code.bin", type: "application/octet-stream" },
  ihex: { format: 3, file: "image.hex", type: "text/plain" },
  srec: { format: 4, file: "image.srec", type: "text/plain" },
  coe: { format: 5, file: "bootcode.coe", type: "text/plain" },
  carray: { format: 6, file: "image.h", type: "text/plain" },
};

const $ = (id) => document.getElementById(id);
const source = $("source");
const SOURCE_NAME = "prog.s";

// What the test of the page and a user's script can see: the source that
// the outputs shown belong to.
window.velmotPage = { ready: false, assembledSource: null, runs: 0 };

let velmot = null;   // the module, once loaded
let download = null; // the image file of the last run: { name, bytes, type }

// One run of the assembler on the source; the outputs stay in the module
// until the next run.
function run(text, format, rom, listing, keepGoing) {
  const status = velmot.ccall("velmot_assemble", "number", ["string", "number", "number", "number", "number"],
                              [text, format, rom, listing ? 1 : 0, keepGoing ? 1 : 0]);
  const data = velmot._velmot_image_data();
  return {
    status,
    written: velmot._velmot_image_written() !== 0,
    bytes: velmot.HEAPU8.slice(data, data + velmot._velmot_image_size()),
    listing: velmot.UTF8ToString(velmot._velmot_listing()),
    console: velmot.UTF8ToString(velmot._velmot_console()),
    diagnostics: JSON.parse(velmot.UTF8ToString(velmot._velmot_diagnostics())),
  };
}

// The console text as a terminal shows it: a carriage return starts the
// line again, and what follows writes over it.
function asTerminal(text) {
  return text.split("\n").map((line) => {
    let shown = "";
    for (const part of line.split("\r")) shown = part + shown.slice(part.length);
    return shown;
  }).join("\n");
}

const hex2 = (b) => b.toString(16).toUpperCase().padStart(2, "0");

// Sixteen bytes a line, each line led by the address of its first byte.
function hexLines(bytes) {
  const lines = [];
  for (let at = 0; at < bytes.length; at += 16) {
    const row = Array.from(bytes.subarray(at, at + 16), hex2).join(" ");
    lines.push(at.toString(16).toUpperCase().padStart(8, "0") + "  " + row);
  }
  return lines.join("\n");
}

// The offsets of the start and the end (its line end excluded) of a line
// of the textarea, counted from 1.
function lineRange(text, line) {
  let start = 0;
  for (let n = 1; n < line; ++n) {
    const next = text.indexOf("\n", start);
    if (next < 0) return [text.length, text.length];
    start = next + 1;
  }
  let end = text.indexOf("\n", start);
  if (end < 0) end = text.length;
  if (end > start && text[end - 1] === "\r") --end;
  return [start, end];
}

function selectLine(line) {
  const [start, end] = lineRange(source.value, line);
  source.focus();
  source.setSelectionRange(start, end);
  // Scrolled so that the line is in view.
  const lineHeight = source.scrollHeight / Math.max(1, source.value.split("\n").length);
  source.scrollTop = Math.max(0, (line - 3) * lineHeight);
}

// The diagnostics, "FILE:LINE:COLUMN: SEVERITY: TEXT" as the command writes
// them to standard error; those of a line of the source are links that
// select their line.
function showDiagnostics(diagnostics) {
  const list = $("diagnostics");
  list.replaceChildren();
  for (const d of diagnostics) {
    const item = document.createElement("li");
    item.className = d.severity;
    const text = d.file === "" ? "velmot: " + d.severity + ": " + d.text
      : d.file + ":" + d.line + ":" + d.column + ": " + d.severity + ": " + d.text;
    if (d.file === SOURCE_NAME && d.line > 0) {
      const link = document.createElement("a");
      link.href = "#";
      link.textContent = text;
      link.dataset.line = String(d.line);
      link.addEventListener("click", (e) => {
        e.preventDefault();
        selectLine(d.line);
      });
      item.appendChild(link);
    } else {
      item.textContent = text;
    }
    list.appendChild(item);
  }
}

function assemble() {
  if (!velmot) return;
  const text = source.value;
  const format = FORMATS[$("format").value];
  const rom = Number($("rom").value);
  // The image shown: the binary image of its own size, and the listing.
  const shown = run(text, FORMATS.bin.format, 0, true, false);
  // The image file in the chosen format and ROM size; its console is the command's.
  const chosen = run(text, format.format, rom, false, false);
  let diagnostics = chosen.diagnostics;
  // After an error, every error of the source (such a run writes no file).
  if (chosen.status === 1) diagnostics = run(text, format.format, rom, false, true).diagnostics;

  $("image").textContent = shown.written ? hexLines(shown.bytes) : "";
  $("listing").textContent = shown.listing;
  $("console").textContent = asTerminal(chosen.console);
  showDiagnostics(diagnostics);
  download = chosen.written ? { name: format.file, bytes: chosen.bytes, type: format.type } : null;
  $("download").disabled = download === null;
  $("download").textContent = download ? "Download " + download.name : "Download the image file";
  const status = $("status");
  status.className = chosen.status === 0 ? "" : "failed";
  status.textContent = chosen.status === 0
    ? shown.bytes.length + " bytes"
    : chosen.written ? "exit status " + chosen.status : "no image: exit status " + chosen.status;
  window.velmotPage.assembledSource = text;
  window.velmotPage.runs += 1;
}

$("download").addEventListener("click", () => {
  if (!download) return;
  const url = URL.createObjectURL(new Blob([download.bytes], { type: download.type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = download.name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
});

// A fault of the module itself is shown, and the next edit tries again.
function assembleShown() {
  try {
    assemble();
  } catch (e) {
    $("status").className = "failed";
    $("status").textContent = "the assembler failed: " + e;
  }
}

source.addEventListener("input", assembleShown);
$("format").addEventListener("change", assembleShown);
$("rom").addEventListener("change", assembleShown);

createVelmot().then((module) => {
  velmot = module;
  window.velmotPage.ready = true;
  assembleShown();
});
