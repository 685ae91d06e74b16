"""The Debian package as a user gets it: cpack -G DEB builds it from this
build's install rules, dpkg -x unpacks it into a scratch root, and there

- the control fields name the package, the version the programs print
  and the runtime libraries (not the HTML parser's, built into moji);
- the programs, their files beside them, the two manual pages (which
  groff reads without a warning, with every section a manual needs) and
  the documents are where the install puts them;
- the manual page names every option the usage lists and every variable
  of the README's environment table;
- the installed tabiro and tagsift answer -h and --version, and the
  installed browser, started with an empty environment, opens its home
  page and its help in tmux and leaves no work file behind.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
BUILD = os.path.dirname(BIN)
SOURCE = os.path.abspath(os.environ.get("TABIRO_SOURCE_DIR", "."))
WELCOME = "TABIRO へようこそ"
HELP_TITLE = "TABIRO 操作説明"

INSTALLED = [
    "usr/bin/tabiro", "usr/bin/tagsift",
    "usr/lib/tabiro/tabiro", "usr/lib/tabiro/tagsift", "usr/lib/tabiro/netgrab",
    "usr/lib/tabiro/moji", "usr/lib/tabiro/tbcmd", "usr/lib/tabiro/tbcache",
    "usr/lib/tabiro/TABIRO.DEF", "usr/lib/tabiro/MYHOME.HTM", "usr/lib/tabiro/TBHELP.TXT",
    "usr/lib/tabiro/BOOKMARK.HTM",
    "usr/share/man/man1/tabiro.1.gz", "usr/share/man/man1/tagsift.1.gz",
    "usr/share/doc/tabiro/README.md", "usr/share/doc/tabiro/TBHELP.TXT",
    "usr/share/doc/tabiro/COPYING.gumbo",
]
SECTIONS = {"tabiro.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "KEYS", "FILES",
                         "ENVIRONMENT", "EXIT STATUS", "SEE ALSO"],
            "tagsift.1": ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
                          "EXIT STATUS", "SEE ALSO"]}
RUNTIME_LIBRARIES = ["libc6", "libcurl4", "libssl3", "libuchardet0"]
# moji carries its own build of the HTML parser (with its mends): a
# package needing the system's would mean moji linked that one instead.
BUILT_IN_LIBRARY = "libgumbo"


def run(args, **kw):
    return subprocess.run(args, capture_output=True, timeout=240, **kw)


def build_package(scratch):
    out = os.path.join(scratch, "out")
    os.makedirs(out)
    made = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                "-B", out], cwd=out)
    check(made.returncode == 0, "cpack: %s" % made.stdout.decode(errors="replace")[-2000:])
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    check(len(debs) == 1, "one package built: %r" % debs)
    return os.path.join(out, debs[0]) if debs else None


def control_fields(deb):
    version = run([os.path.join(BIN, "tabiro"), "--version"]).stdout.decode().split()
    fields = {}
    for name in ("Package", "Version", "Depends", "Maintainer"):
        fields[name] = run(["dpkg-deb", "-f", deb, name]).stdout.decode().strip()
    check(fields["Package"] == "tabiro", "the package's name: %r" % fields["Package"])
    check(len(version) == 2 and fields["Version"] == version[1],
          "the package's version %r is the programs' %r" % (fields["Version"], version))
    check(fields["Maintainer"] != "", "a maintainer")
    depends = [d.strip().split()[0] for d in fields["Depends"].split(",") if d.strip()]
    for lib in RUNTIME_LIBRARIES:
        check(lib in depends, "the package depends on %s: %r" % (lib, fields["Depends"]))
    check(not any(d.startswith(BUILT_IN_LIBRARY) for d in depends),
          "the package needs no %s: %r" % (BUILT_IN_LIBRARY, fields["Depends"]))


def manual_page_text(root, page):
    with gzip.open(os.path.join(root, "usr/share/man/man1", page + ".gz"), "rb") as f:
        return f.read().decode("utf-8")


def manual_pages(root):
    for page, sections in SECTIONS.items():
        source = manual_page_text(root, page)
        rendered = run(["groff", "-man", "-Tutf8", "-ww", "-z"], input=source.encode(),
                       env=dict(os.environ, LC_ALL="C.UTF-8"))
        check(rendered.returncode == 0 and rendered.stderr == b"",
              "%s reads without a warning: %s" % (page, rendered.stderr.decode(errors="replace")))
        heads = re.findall(r'^\.SH "?([^"\n]*)"?$', source, re.M)
        check(heads == sections, "%s has its sections: %r" % (page, heads))


def manual_names_what_the_programs_do(root):
    page = manual_page_text(root, "tabiro.1").replace("\\-", "-").replace("\\fB", "").replace("\\fR", "")
    usage = run([os.path.join(BIN, "tabiro"), "--help"], env=dict(os.environ, LC_ALL="C.UTF-8"))
    options = set(re.findall(r"(?<![A-Za-z0-9/-])(--?[A-Za-z]+|/[A-Z])(?![A-Za-z0-9])",
                             usage.stdout.decode()))
    check(len(options) >= 8, "the usage's options were read: %r" % sorted(options))
    for option in sorted(options):
        check(option in page, "tabiro.1 names the option %s" % option)
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    table = readme.split("## Environment", 1)[1].split("\n## ", 1)[0]
    variables = set(re.findall(r"`([A-Za-z_]+)`", "\n".join(
        line.split("|")[1] for line in table.splitlines() if line.startswith("| `"))))
    manuals = page + manual_page_text(root, "tagsift.1")
    check(len(variables) >= 10, "the README's variables were read: %r" % sorted(variables))
    for name in sorted(variables):
        check(name in manuals, "the manual pages name %s" % name)


def installed_programs(root):
    tabiro = os.path.join(root, "usr/bin/tabiro")
    for args, wanted in (([tabiro, "-h"], "-dump"), ([tabiro, "--version"], "tabiro "),
                         ([os.path.join(root, "usr/bin/tagsift"), "--version"], "tagsift ")):
        got = run(args, env={"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"})
        check(got.returncode == 0 and wanted in got.stdout.decode(errors="replace"),
              "%s %s: %d %r" % (os.path.relpath(args[0], root), args[1], got.returncode, got.stdout))


def browses_its_help(root, scratch):
    home, work = os.path.join(scratch, "home"), os.path.join(scratch, "work")
    os.makedirs(home)
    os.makedirs(work)
    clean = {"HOME": home, "PATH": "/usr/bin:/bin", "TERM": "screen", "LANG": "C.UTF-8",
             "TMP": work}
    line = "env -i %s %s; exec sleep 60" % (
        " ".join("%s=%s" % (k, shellquote(v)) for k, v in clean.items()),
        shellquote(os.path.join(root, "usr/bin/tabiro")))
    with Tmux() as t:
        t.start(line)
        step(t, "the installed browser opens its home page", [], WELCOME)
        step(t, "F1 opens its help", ["F1"], HELP_TITLE)
        t.send("q")
        deadline = time.time() + 10
        while os.listdir(work) and time.time() < deadline:
            time.sleep(0.05)
    check(os.listdir(work) == [], "the work directory is gone: %r" % os.listdir(work))


def main():
    scratch = tempfile.mkdtemp(prefix="tabiro-package-e2e-")
    try:
        deb = build_package(scratch)
        if deb:
            control_fields(deb)
            root = os.path.join(scratch, "root")
            unpacked = run(["dpkg", "-x", deb, root])
            check(unpacked.returncode == 0, "dpkg -x: %r" % unpacked.stderr)
            missing = [p for p in INSTALLED if not os.path.lexists(os.path.join(root, p))]
            check(missing == [], "installed files missing: %r" % missing)
            if not missing:
                manual_pages(root)
                manual_names_what_the_programs_do(root)
                installed_programs(root)
                browses_its_help(root, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    finish("package_e2e")


if __name__ == "__main__":
    main()
