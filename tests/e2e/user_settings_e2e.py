"""The user's own settings and the environment, in the real browser in tmux:

- a user file ($XDG_CONFIG_HOME/tabiro/TABIRO.DEF) that sets one setting
  (101, the rows of a page step), binds a free key (Z: Help) and rebinds
  a shipped one (J: Bottom) changes just that: SPACE, K and Q of the
  shipped file still work;
- a definition file saved in UTF-8, with and without a byte-order mark,
  shows its Japanese display name and viewer label as written;
- the home page is WWW_HOME, else setting 316 of the user file, else
  MYHOME.HTM, at start and for H;
- http_proxy reaches netgrab: with -L in the user's setting 315 a page of
  the tests' server comes through the tests' logging proxy, and no_proxy
  sends it straight again.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from servers import Servers  # noqa: E402
from tmuxlib import Tmux  # noqa: E402
from checks import check, finish, step  # noqa: E402

BIN = os.path.abspath(os.environ.get("TABIRO_BIN_DIR", "build/bin"))
TABIRO = os.path.join(BIN, "tabiro")
HELP_TITLE = "TABIRO 操作説明"
CHOOSE = "番号を選択して下さい"


def environment(root, **more):
    env = {"PATH": BIN + ":/usr/bin:/bin", "COMSPEC": os.path.join(BIN, "tbcmd"),
           "TMP": os.path.join(root, "work"), "XDG_CONFIG_HOME": os.path.join(root, "config")}
    env.update(more)
    return env


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("utf-8"))
    return path


def user_file(root, text):
    return write(os.path.join(root, "config", "tabiro", "TABIRO.DEF"), text)


def start(t, root, args, **env):
    t.start("%s %s; exec sleep 60" % (TABIRO, args), environment(root, **env))


def top_row(t):
    return t.capture().split("\n")[0].strip()


def settings_and_bindings(root):
    lines = "".join("line %03d\n" % i for i in range(1, 201))
    text = write(os.path.join(root, "long.txt"), lines)
    user_file(root, "[general]\n"
                    "101 3          ; rows of a page step\n"
                    "1 [Z] Help     ; a key the shipped file leaves free\n"
                    "1 [J] Bottom   ; shipped: Forth\n")
    with Tmux() as t:
        start(t, root, "file://" + text)
        step(t, "the text opens", [], "line 001")
        step(t, "SPACE (shipped) steps the user's 3 rows", ["Space"], "line 024")
        check(top_row(t) == "line 004", "SPACE moved to %r, not line 004" % top_row(t))
        step(t, "K (shipped) one row back", ["k"], "line 003")
        check(top_row(t) == "line 003", "K moved to %r" % top_row(t))
        step(t, "J, rebound, goes to the bottom", ["j"], "line 200")
        step(t, "Z, bound by the user, opens the help", ["z"], HELP_TITLE)
        t.send("q")


def utf8_definition_files(root):
    sample = write(os.path.join(root, "sample.tbt"), b"\x00\x01 not for the browser\n")
    body = ("; 利用者の定義ファイル (UTF-8 で保存)\n"
            "[general]\n"
            "1 [Q] Quit\n"
            "[mediatype application/x-tabiro-test]\n"
            "301 'テスト用の種類'\n"
            "310 '見るだけのビューア'\n"
            "312 'true'\n"
            "11 tbt application/x-tabiro-test\n")
    for name, data in (("with a mark", "\ufeff" + body), ("without a mark", body)):
        path = write(os.path.join(root, "utf8.def"), data)
        with Tmux() as t:
            start(t, root, "/C%s %s" % (path, "file://" + sample))
            screen = step(t, "UTF-8 file %s: the display name" % name, [], CHOOSE)
            check("テスト用の種類" in screen, "UTF-8 file %s: the display name:\n%s" % (name, screen))
            check("[1] 見るだけのビューア" in screen,
                  "UTF-8 file %s: the viewer label:\n%s" % (name, screen))
            t.send("q")


def home_pages(root):
    env_page = write(os.path.join(root, "home", "env.html"),
                     "<title>e</title><p>HOME FROM WWW_HOME</p>")
    set_page = write(os.path.join(root, "home", "set.html"),
                     "<title>s</title><p>HOME FROM SETTING 316</p>")
    cases = [
        ("WWW_HOME", env_page, None, "HOME FROM WWW_HOME"),
        ("setting 316", None, set_page, "HOME FROM SETTING 316"),
        ("WWW_HOME before 316", env_page, set_page, "HOME FROM WWW_HOME"),
        ("neither: the shipped MYHOME.HTM", None, None, "TABIRO へようこそ"),
    ]
    for name, www_home, setting, text in cases:
        user_file(root, "[general]\n" + ("316 '%s'\n" % setting if setting else ""))
        env = {"WWW_HOME": www_home} if www_home else {}
        with Tmux() as t:
            start(t, root, "", **env)
            step(t, "%s at start" % name, [], text)
            step(t, "%s: the help" % name, ["F1"], HELP_TITLE)
            step(t, "%s: H goes home" % name, ["h"], text)
            t.send("q")


def proxies(root, servers):
    web = servers.nginx(write(os.path.join(root, "www", "page.html"),
                              "<p>PAGE OF THE SERVER</p>").rsplit("/", 1)[0])
    proxy = servers.tinyproxy()
    proxy_url = "http://127.0.0.1:%d" % proxy.port
    user_file(root, "[general]\n315 '-L -q'\n")
    cases = [
        ("http_proxy with -L: through the proxy", {}, True),
        ("no_proxy naming the server: straight", {"no_proxy": "127.0.0.1"}, False),
    ]
    for i, (name, more, via_proxy) in enumerate(cases):
        url = web.url("/page.html?case=%d" % i)
        with Tmux() as t:
            start(t, root, url, http_proxy=proxy_url, **more)
            step(t, name, [], "PAGE OF THE SERVER")
            t.send("q")
        check((url in proxy.log()) == via_proxy,
              "%s: the proxy's log %s the URL" % (name, "lacks" if via_proxy else "has"))


def main():
    root = tempfile.mkdtemp(prefix="tabiro-user-e2e-")
    try:
        os.makedirs(os.path.join(root, "work"))
        settings_and_bindings(root)
        utf8_definition_files(root)
        home_pages(root)
        with Servers() as s:
            proxies(root, s)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    finish("user_settings_e2e")


if __name__ == "__main__":
    main()
