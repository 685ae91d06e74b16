"""The system's media knowledge in the real browser in tmux, with HOME
pointing at the test's own files so the machine's /etc ones decide nothing:

- ~/.mime.types names an extension no rule names, so the file opens as
  that type's menu;
- the type's viewer of the definition file (a user file) names a program
  this machine lacks: the menu marks it, and choosing it says so instead
  of running it;
- the ~/.mailcap entries for the type take the free numbers: one runs
  with %s as the file (a name with blanks and quotes reaches it whole),
  a copiousoutput one shows its output as a text page (Back returns to
  the menu), and one whose test= fails is not offered.

On a UTF-8 terminal the same menu shows the definition file's Japanese
names (held in Shift_JIS), a mailcap description in the locale's UTF-8
and the built-in name of a type nothing names, each readable.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmuxlib import Tmux, shellquote  # noqa: E402
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")
SAMPLE = b"\x00\x01SAMPLE\x02\x00 data\n"
CHOOSE = "番号を選択して下さい"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def main():
    root = tempfile.mkdtemp(prefix="tabiro-sysview-e2e-")
    try:
        home = os.path.join(root, "home")
        copied = os.path.join(root, "copied it")
        # A name the shell would split or run, were it not one quoted word.
        sample = write(os.path.join(root, "it's a $(sample).tbsample"), SAMPLE)
        write(os.path.join(home, ".mime.types"), "application/x-tabiro-sample  tbsample\n")
        write(os.path.join(home, ".mailcap"),
              "# the test's own entries\n"
              "application/x-tabiro-sample; cp %%s '%s'; description=Copy it\n"
              "application/x-tabiro-sample; echo NEVER %%s; test=false\n"
              "application/*; od -c %%s | head -3; copiousoutput\n" % copied)
        write(os.path.join(root, "config", "tabiro", "TABIRO.DEF"),
              "[mediatype application/x-tabiro-sample]\n"
              "301 'Sample data'\n"
              "310 'Missing one'\n"
              "312 'tabiro-no-such-viewer %F'\n")
        env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
               "TMP": os.path.join(root, "work"), "HOME": home,
               "XDG_CONFIG_HOME": os.path.join(root, "config")}
        os.makedirs(env["TMP"])
        with Tmux() as t:
            # A relative name: the start argument reads it as a local path.
            line = "cd %s && env -u MAILCAPS %s %s; exec sleep 60" % (
                shellquote(root), TABIRO, shellquote(os.path.basename(sample)))
            t.start("sh -c " + shellquote(line), env)
            menu = step(t, "the menu of the type mime.types names", [], CHOOSE)
            check("Sample data" in menu, "the user's display name:\n" + menu)
            check("[1] Missing one (tabiro-no-such-viewer がありません)" in menu,
                  "the missing program is marked:\n" + menu)
            check("[2] Copy it (mailcap)" in menu, "the mailcap entry in the free number:\n" + menu)
            check("[3] od -c %s | head -3 (mailcap、テキストで表示)" in menu,
                  "the copiousoutput entry:\n" + menu)
            check("NEVER" not in menu, "an entry whose test fails is offered:\n" + menu)
            step(t, "the missing program is told", ["1"], "がこのマシンにありません")
            t.send("Space")
            t.wait_idle()
            check("がこのマシンにありません" not in t.capture(), "a key returns to the menu")
            t.send("2")
            t.wait_idle()
            step(t, "the menu after the viewer", [], "[3] od -c")
            try:
                with open(copied, "rb") as f:
                    got = f.read()
            except OSError:
                got = None
            check(got == SAMPLE, "the mailcap viewer got the file as %%s: %r" % (got,))
            step(t, "the copiousoutput entry's output as a text page", ["3"], "S   A   M   P   L   E")
            step(t, "Back returns to the menu", ["Left"], "[2] Copy it")
            t.send("q")
        utf8_menu(root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("system_viewers_e2e")


def utf8_menu(root):
    home = os.path.join(root, "utf8 home")
    write(os.path.join(home, ".mime.types"), "application/x-tabiro-sample  tbsample\n")
    write(os.path.join(home, ".mailcap"), "application/x-tabiro-sample; cat %s; description=中身を見る\n")
    write(os.path.join(root, "utf8 config", "tabiro", "TABIRO.DEF"),
          "[mediatype application/x-tabiro-sample]\n"
          "301 '見本のデータ'\n"
          "310 '無い表示プログラム'\n"
          "312 'tabiro-no-such-viewer %F'\n")
    sample = write(os.path.join(root, "utf8.tbsample"), SAMPLE)
    unknown = write(os.path.join(root, "utf8.tbnothing"), SAMPLE)
    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
           "TMP": os.path.join(root, "utf8 work"), "HOME": home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
           "XDG_CONFIG_HOME": os.path.join(root, "utf8 config")}
    os.makedirs(env["TMP"])
    for path, words in ((sample, ["見本のデータ", "[1] 無い表示プログラム (tabiro-no-such-viewer がありません)",
                                  "[2] 中身を見る (mailcap)"]),
                        (unknown, ["\n不明\n"])):
        with Tmux() as t:
            line = "env -u MAILCAPS %s %s; exec sleep 60" % (TABIRO, shellquote(path))
            t.start("sh -c " + shellquote(line), env)
            menu = step(t, "the menu on a UTF-8 terminal", [], CHOOSE)
            for w in words:
                check(w in menu, "%r readable on a UTF-8 terminal:\n%s" % (w, menu))
            t.send("q")


if __name__ == "__main__":
    main()
