// The page: assembles the source on every edit and shows the image, the
// diagnostics, the console text and the listing; downloads the image file
// in the chosen format and ROM size.
"use strict";

// Each format: its options on the command line and its default file name.
const FORMATS = {
  hex: { options: "", file: "boot_rom.txt", type: "text/plain" },
  mif: { options: "-mif", file: "bootcode.mif", type: "text/plain" },
  bin: { options: "-bin", file: "code.bin", type: "application/octet-stream" },
  ihex: { options: "-ihex", file: "image.hex", type: "text/plain" },
  srec: { options: "-srec", file: "image.srec", type: "text/plain" },
  coe: { options: "-coe", file: "bootcode.coe", type: "text/plain" },
};

const $ = (id) => document.getElementById(id);
const source = $("source");

// What the test of the page and a user's script can see: the source that
// the outputs shown belong to.
window.velmotPage = { ready: false, assembledSource: null, runs: 0 };

let velmot = null;   // the module, once loaded
let download = null; // the image file of the last run: { name, bytes, type }

// One run of the assembler on the source; the outputs stay in the module
// until the next run.
function run(text, options, file) {
  const status = velmot.ccall("velmot_assemble", "number", ["string", "string", "string"], [text, options, file]);
  const bytes = velmot.HEAPU8.slice(velmot._velmot_image_data(), velmot._velmot_image_data() + velmot._velmot_image_size());
  return {
    status,
    written: velmot._velmot_image_written() !== 0,
    bytes,
    listing: velmot.UTF8ToString(velmot._velmot_listing()),
    console: velmot.UTF8ToString(velmot._velmot_console()),
    diagnostics: velmot.UTF8ToString(velmot._velmot_diagnostics()),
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

// The diagnostics, "FILE:LINE:COLUMN: SEVERITY: TEXT" a line, as links
// that select their line in the source.
function showDiagnostics(text) {
  const list = $("diagnostics");
  list.replaceChildren();
  for (const line of text.split("\n")) {
    if (line === "") continue;
    const item = document.createElement("li");
    const m = /^(.*):(\d+):(\d+): (error|warning): /.exec(line);
    if (m) {
      item.className = m[4];
      const link = document.createElement("a");
      link.href = "#";
      link.textContent = line;
      link.dataset.line = m[2];
      link.addEventListener("click", (e) => {
        e.preventDefault();
        selectLine(Number(m[2]));
      });
      item.appendChild(link);
    } else {
      item.textContent = line;
    }
    list.appendChild(item);
  }
}

function assemble() {
  if (!velmot) return;
  const text = source.value;
  const format = FORMATS[$("format").value];
  const rom = "-" + $("rom").value;
  // The image shown: the binary image of its own size, and the listing.
  const shown = run(text, "-bin -0 -list -code", "code.bin");
  // The image file in the chosen format and ROM size; its console is the command's.
  const chosen = format === FORMATS.bin && rom === "-0"
    ? shown
    : run(text, (format.options + " " + rom).trim(), format.file);
  let diagnostics = chosen.diagnostics;
  // After an error, every error of the source (the run writes no file).
  if (!chosen.written && chosen.status === 1) diagnostics = run(text, "-k " + rom, format.file).diagnostics;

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
