"""The README's examples run as written: each shell block marked `sh example`
runs in bash, with the binary just built first on PATH as `talmorven`, and
must print exactly the block marked `output` right after it (```text output,
```json output). Examples that install, need root or a terminal are left
unmarked."""

import os
import re
import subprocess
import tempfile
import unittest

from harness import BINARY, PATIENCE

README = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
FENCE = re.compile(r"^```([^\n]*)\n(.*?)^```$", re.M | re.S)


def examples(text):
    """(line, commands, expected output) for each marked example, in order."""
    blocks = [(text.count("\n", 0, m.start()) + 1, m.group(1).split(), m.group(2)) for m in FENCE.finditer(text)]
    found = []
    for i, (line, info, body) in enumerate(blocks):
        if info[1:] != ["example"]:
            continue
        following = blocks[i + 1] if i + 1 < len(blocks) else None
        if following is None or following[1][1:] != ["output"]:
            raise AssertionError(f"README.md:{line}: an example without an output block right after it")
        found.append((line, body, following[2]))
    return found


class ReadmeExamples(unittest.TestCase):
    def test_the_marked_examples_print_what_the_readme_shows(self):
        if not BINARY:
            self.skipTest("TALMORVEN_BINARY is not set")
        with open(README, encoding="utf-8") as f:
            marked = examples(f.read())
        # The README's screen, and the two JSON answers: a lost mark fails here, not silently.
        self.assertGreaterEqual(len(marked), 3, "marked examples")
        with tempfile.TemporaryDirectory(prefix="talmorven-readme-") as folder:
            bin_dir = os.path.join(folder, "bin")
            os.mkdir(bin_dir)
            os.symlink(BINARY, os.path.join(bin_dir, "talmorven"))
            env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ.get("PATH", ""))
            for line, commands, expected in marked:
                with self.subTest(readme_line=line, commands=commands.strip()):
                    result = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", commands], cwd=folder, env=env,
                                            stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                            timeout=10 * PATIENCE)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout, expected)


if __name__ == "__main__":
    unittest.main()
