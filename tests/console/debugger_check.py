"""The debugger at a real terminal (tmux): the console runs `debug` and the
check types commands at the "debug> " prompt: next (and just Enter),
stack, watch, parents, help, an unknown command, an option switched off,
and quit. Afterwards the options are as before and the console history
holds none of the commands typed at the prompt, also after a quit at the
very first event. Then stepping steps over the body of a library
function.

    debugger_check.py BUILD_DIR
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tmux_terminal import Terminal, available  # noqa: E402

if not available():
    print("skipped: no tmux")
    sys.exit(0)

zep = os.path.join(os.path.abspath(sys.argv[1]), "zep")
failures = []
PROMPT = "debug> "


def last_line(screen):
    lines = [line for line in screen.split("\n") if line.strip()]
    return lines[-1] if lines else ""


class Debugging:
    def __init__(self, term):
        self.term = term

    def command(self, text, shows):
        """Types a command at the prompt and waits for the next prompt with
        `shows` printed since the command."""
        if text:
            self.term.raw(text.encode())  # as bytes: "-s" is no tmux option
        self.term.keys("Enter")
        typed = PROMPT + text

        def ready(screen):
            if not screen.rstrip().endswith(PROMPT.rstrip()):
                return False
            after = screen[screen.rfind(typed):] if typed in screen else ""
            return shows in after and after.rstrip().endswith(PROMPT.rstrip()) and \
                after.count(PROMPT.rstrip()) >= 2
        return self.term.wait_for(ready, f"{shows!r} after {text!r}")


with tempfile.TemporaryDirectory() as home:
    term = Terminal(zep, columns=100, rows=50, env={"HOME": home, "TERM": "screen"})
    try:
        term.wait_for(lambda s: s.rstrip().endswith(">>"), "the console prompt")
        term.type("f: func [x] [x + 1]")
        term.keys("Enter")
        term.wait_text("== func [x]")
        term.type("debug [y: f 2]")
        term.keys("Enter")
        term.wait_for(lambda s: "-----> EVAL y:" in s and s.rstrip().endswith(PROMPT.rstrip()),
                      "the first event")
        dbg = Debugging(term)
        dbg.command("n", "-----> PUSH y:")
        dbg.command("", "-----> EVAL f")
        dbg.command("next", "-----> OPEN f\n")
        dbg.command("s", "Stack: y:\nStack: f")
        dbg.command("watch y", PROMPT)
        dbg.command("n", "-----> EVAL 2")
        dbg.command("n", "-----> PUSH 2")
        dbg.command("n", "-----> CALL f (function!)")
        dbg.command("n", "-----> EVAL x\nInput: x + 1\nWatch: y: unset")
        dbg.command("p", "Call: f")
        dbg.command("help", "`quit` or `q`: exit debugger and stop evaluation.")
        dbg.command("zork", "Unknown command!")
        dbg.command(":f", "  > x ")
        dbg.command(":system/version", "== \"0.")
        dbg.command("-s", PROMPT)
        dbg.command("-w y", PROMPT)
        screen = dbg.command("n", "-----> PUSH 2")
        tail = screen[screen.rfind(PROMPT + "n"):]
        if "Stack:" in tail:
            failures.append(f"-s: the stack is still shown:\n{screen}")
        if "Watch:" in tail:
            failures.append(f"-w: the word is still watched:\n{screen}")
        term.type("q")
        term.keys("Enter")
        term.wait_for(lambda s: s.rstrip().endswith("(halted)\n>>") or
                      s.rstrip().endswith("(halted)\n\n>>"), "the console after quit")
        term.type('print [system/tools/options/debug/show-stack? system/tools/options/debug/active?'
                  ' value? \'y] print mold system/console/history')
        term.keys("Enter")
        marker = "true false false\n"

        def history_shown(screen):
            # The history is printed after the marker, then the prompt returns.
            return marker in screen and screen[screen.rfind(marker):].rstrip().endswith(">>")
        screen = term.wait_for(history_shown, "the history after quit")
        history = screen[screen.rfind(marker):]
        for typed in ['"debug [y: f 2]"', '"f: func [x] [x + 1]"']:
            if typed not in history:
                failures.append(f"the history lacks {typed}:\n{screen}")
        for typed in ['"n"', '"next"', '"s"', '"watch y"', '"p"', '"help"', '"zork"', '":f"',
                      '"-s"', '"q"']:
            if typed in history:
                failures.append(f"the history holds the debugger command {typed}:\n{screen}")

        # Stepping through a user function that calls a library function
        # (rejoin) steps over the library's body: from the call, the next
        # steps are the user's block being reduced, then the return.
        term.type("system/tools/options/debug/show-stack?: false g: func [b] [rejoin b]")
        term.keys("Enter")
        term.wait_text("== func [b]")
        term.type("debug [z: g [1 2]]")
        term.keys("Enter")
        term.wait_for(lambda s: "-----> EVAL z:" in s and s.rstrip().endswith(PROMPT.rstrip()),
                      "the first event of the second run")
        for event in ["PUSH z:", "EVAL g", "OPEN g", "EVAL [1 2]", "PUSH [1 2]",
                      "CALL g (function!)", "EVAL rejoin", "OPEN rejoin", "EVAL b", "PUSH [1 2]",
                      "CALL rejoin (function!)", "EVAL 1", "PUSH 1", "EVAL 2", "PUSH 2",
                      'RETURN "12"']:
            dbg.command("n", "-----> " + event + "\n")
        term.type("c")
        term.keys("Enter")
        term.wait_for(lambda s: s.rstrip().endswith(">>"), "the console after continue")

        # A return met while stepping leaves the function, as it does
        # without the debugger: the display goes on at the caller and the
        # result is the returned value.
        term.type("h: func [x] [if x > 2 [return x * 2] x]")
        term.keys("Enter")
        term.wait_text("== func [x]")
        term.type("debug/later [r: h 3 @stop s: r]")
        term.keys("Enter")
        term.wait_for(lambda s: "-----> EVAL @stop" in s and s.rstrip().endswith(PROMPT.rstrip()),
                      "the stop after the return")
        for event in ["PUSH @stop", "EVAL s:", "PUSH s:", "EVAL r", "PUSH 6", "SET s: 6"]:
            dbg.command("n", "-----> " + event + "\n")
        term.type("c")
        term.keys("Enter")
        term.wait_for(lambda s: s.rstrip().endswith(">>"), "the console after the return")

        # Quit at the very first event, while no function runs: the options
        # and the history are put back all the same.
        term.type("debug [1 + 2]")
        term.keys("Enter")
        term.wait_for(lambda s: "-----> EVAL 1" in s and s.rstrip().endswith(PROMPT.rstrip()),
                      "the first event of the third run")
        dbg.command("+s", PROMPT)
        term.type("q")
        term.keys("Enter")
        term.wait_for(lambda s: s.rstrip().endswith("(halted)\n>>") or
                      s.rstrip().endswith("(halted)\n\n>>"), "the console after the third quit")
        term.type("print ['shown system/tools/options/debug/show-stack?] probe system/console/history")
        term.keys("Enter")
        term.wait_for(lambda s: "shown " in s and s.rstrip().endswith(">>"),
                      "the options after the third quit")
        screen = term.screen(joined=True)
        history = screen[screen.rfind("\nshown "):]
        if "\nshown false\n" not in history or '"debug [1 + 2]"' not in history or \
                '"+s"' in history or '"q"' in history:
            failures.append(f"quit at the first event left options or history behind:\n{screen}")
    except AssertionError as e:
        failures.append(str(e))
    finally:
        term.close()

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("ok")
