#!/usr/bin/env python3
"""The page in a real browser: headless Chromium, driven by Selenium, loads
the page from a local web server, a program is typed into the source editor,
and what the page shows and downloads must be byte for byte what the
command writes for the same source. An error's diagnostic must name its line
and select it in the editor.

usage: page_test.py PAGE_DIR COMMAND...   (COMMAND: the command that starts velmot)
Exit status 0: passed; 1: failed; 77: skipped (the reason is printed).
"""
import functools
import http.server
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77

# The program typed: labels, branches forward and back, a scaled index, a
# register list, data and an alignment, so that the image has most kinds of
# bytes.
PROGRAM = """; checksum of a table
COUNT   .EQU    4
start:  movd    0,r0
        movd    0,r1
loop:   addw    table[r1:w],r0
        addqd   1,r1
        cmpd    COUNT,r1
        bgt     loop
        bsr     double
        beq     done
        movd    r0,@X'400
done:   br      done
double: enter   [r2],0
        addd    r0,r0
        exit    [r2]
        ret     0
        .ALIGN  4
table:  .WORD   1, 2, 3, X'100
        .BYTE   300
"""

# The third line holds a mnemonic that is in no entry of the table.
BAD_PROGRAM = "nop\nnop\nfoo r0\nnop\n"
BAD_LINE = 3
BAD_CONSOLE_LINE = "Error in line 3 : *FOO       * Syntax Error (prog.s)"

# The formats downloaded: the page's choice of format and ROM size, the
# command's options and the file it writes.
DOWNLOADS = [
    ("bin", "1", ["-bin", "-1"], "code.bin"),
    ("hex", "0", ["-0"], "boot_rom.txt"),
    ("mif", "2", ["-mif", "-2"], "bootcode.mif"),
    ("ihex", "0", ["-ihex", "-0"], "image.hex"),
    ("srec", "1", ["-srec", "-1"], "image.srec"),
    ("coe", "0", ["-coe", "-0"], "bootcode.coe"),
    ("carray", "64", ["-carray", "-64"], "image.h"),
]


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAILED: " + what)


def command_outputs(command, folder, source, options, files):
    """Runs velmot on source as prog.s in a fresh folder; returns its console
    and the named files (None for a file not written)."""
    os.makedirs(folder)
    with open(os.path.join(folder, "prog.s"), "w", newline="") as f:
        f.write(source)
    run = subprocess.run(command + ["prog.s"] + options, cwd=folder, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, check=False)
    out = {}
    for name in files:
        path = os.path.join(folder, name)
        out[name] = open(path, "rb").read() if os.path.exists(path) else None
    return run.stdout.decode("latin-1"), out


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    page_dir = sys.argv[1]
    # The runs start in folders of their own.
    command = [os.path.abspath(w) if "/" in w and os.path.exists(w) else w for w in sys.argv[2:]]
    for name in ("index.html", "page.js", "velmot_web.js", "velmot_web.wasm"):
        if not os.path.exists(os.path.join(page_dir, name)):
            skip("the page is not built: no %s in %s (build it with emcmake, see the README)" % (name, page_dir))
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select, WebDriverWait
    except ImportError:
        skip("selenium is missing (the python3-selenium package)")
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        skip("chromium is missing (the chromium package)")
    driver_path = shutil.which("chromedriver") or (
        "/usr/bin/chromedriver" if os.path.exists("/usr/bin/chromedriver") else None)
    if not driver_path:
        skip("chromedriver is missing (the chromium-driver package)")

    work = tempfile.mkdtemp(prefix="velmot_page_")
    downloads = os.path.join(work, "downloads")
    os.makedirs(downloads)
    handler = functools.partial(QuietHandler, directory=page_dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = browser
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--user-data-dir=" + os.path.join(work, "profile")):
        options.add_argument(arg)
    options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(executable_path=driver_path), options=options)
    try:
        driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        driver.get("http://127.0.0.1:%d/index.html" % server.server_address[1])
        wait = WebDriverWait(driver, 30)
        wait.until(lambda d: d.execute_script("return window.velmotPage && window.velmotPage.ready"))
        text = lambda id_: driver.execute_script("return document.getElementById(arguments[0]).textContent", id_)

        def settle():
            """Waits until the outputs shown belong to the source in the editor."""
            wait.until(lambda d: d.execute_script(
                "return velmotPage.assembledSource === document.getElementById('source').value"))

        def choose(format_, rom):
            before = driver.execute_script("return velmotPage.runs")
            Select(driver.find_element(By.ID, "format")).select_by_value(format_)
            Select(driver.find_element(By.ID, "rom")).select_by_value(rom)
            wait.until(lambda d: d.execute_script("return velmotPage.runs") > before)

        source = driver.find_element(By.ID, "source")
        source.clear()
        source.send_keys(PROGRAM)
        settle()
        typed = driver.execute_script("return document.getElementById('source').value")
        check(typed == PROGRAM, "the editor holds the program typed")

        # The image shown: the bytes of -bin -0, sixteen a line after the address.
        console, files = command_outputs(command, os.path.join(work, "image"), PROGRAM,
                                         ["-bin", "-0", "-list", "-code"], ["code.bin", "prog.s.LST"])
        expected = files["code.bin"]
        check(expected is not None and len(expected) > 40, "the command writes the image")
        shown = bytes(int(b, 16) for line in text("image").splitlines() for b in line.split()[1:])
        check(shown == expected, "the image shown is the command's -bin -0 image: %s against %s"
              % (shown.hex(), expected.hex() if expected else None))
        addresses = [line.split()[0] for line in text("image").splitlines()]
        check(addresses == ["%08X" % a for a in range(0, len(expected or b""), 16)],
              "each line of the image starts with its address: %s" % addresses)
        check(text("listing").encode("latin-1") == files["prog.s.LST"], "the listing is the command's")
        diagnostics = [a.get_attribute("data-line") for a in driver.find_elements(By.CSS_SELECTOR, "#diagnostics a")]
        check(diagnostics == ["19"], "the byte out of range warns on its line: %s" % diagnostics)

        # Each format's file, downloaded: the command's file for the same options.
        for format_, rom, command_options, name in DOWNLOADS:
            choose(format_, rom)
            console, files = command_outputs(command, os.path.join(work, format_ + rom), PROGRAM,
                                             command_options, [name])
            page_console = driver.execute_script("return document.getElementById('console').textContent")
            check(page_console == terminal(console), "the console of %s %s is the command's" % (format_, rom))
            target = os.path.join(downloads, name)
            if os.path.exists(target):
                os.remove(target)
            driver.find_element(By.ID, "download").click()
            deadline = time.time() + 20
            while not os.path.exists(target) and time.time() < deadline:
                time.sleep(0.1)
            got = open(target, "rb").read() if os.path.exists(target) else None
            check(got is not None and got == files[name],
                  "the download %s (format %s, ROM %s) is the command's %s" % (name, format_, rom, name))

        # An error: its diagnostic names its line and selects it; no image.
        choose("bin", "0")
        source.clear()
        source.send_keys(BAD_PROGRAM)
        settle()
        links = driver.find_elements(By.CSS_SELECTOR, "#diagnostics a")
        check(len(links) == 1 and links[0].get_attribute("data-line") == str(BAD_LINE)
              and links[0].text.startswith("prog.s:%d:" % BAD_LINE),
              "the error's diagnostic names line %d: %s" % (BAD_LINE, [a.text for a in links]))
        check(BAD_CONSOLE_LINE in text("console").splitlines(), "the console shows the error line")
        check(text("image") == "", "a failed run shows no image")
        check(not driver.find_element(By.ID, "download").is_enabled(), "a failed run has nothing to download")
        if links:
            links[0].click()
            start, end = driver.execute_script(
                "const s = document.getElementById('source'); return [s.selectionStart, s.selectionEnd]")
            line_start = len("".join(BAD_PROGRAM.splitlines(True)[:BAD_LINE - 1]))
            selected = BAD_PROGRAM[start:end]
            check((start, selected) == (line_start, "foo r0"),
                  "the link selects line %d: %r at %d" % (BAD_LINE, selected, start))
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("the page gives the command's bytes")
    return 0


def terminal(text):
    """The console text as a terminal shows it: after a carriage return the
    line is written over from its start."""
    lines = []
    for line in text.split("\n"):
        shown = ""
        for part in line.split("\r"):
            shown = part + shown[len(part):]
        lines.append(shown)
    return "\n".join(lines)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm"}

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    sys.exit(main())
