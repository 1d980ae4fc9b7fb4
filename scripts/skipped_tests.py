#!/usr/bin/env python3
"""Lists the tests of a ctest run that were skipped, each with its reason.

    skipped_tests.py RESULTS.xml     (the file of ctest --output-junit)

The reason is what the test said: GoogleTest's message after "Skipped", else the last line
the test wrote, else ctest's own (a skip code, a missing file).
"""
import sys
import xml.etree.ElementTree as ElementTree


def reason(case):
    output = (case.findtext("system-out") or "").splitlines()
    for i, line in enumerate(output):
        if line.endswith(": Skipped"):
            said = []
            for text in output[i + 1:]:
                if text.startswith("[  SKIPPED ]"):
                    break
                said.append(text.strip())
            if any(said):
                return " ".join(t for t in said if t)
    lines = [line.strip() for line in output if line.strip()]
    lines = [line for line in lines if not line.startswith("[")]
    if lines:
        return lines[-1]
    skipped = case.find("skipped")
    message = skipped.get("message") if skipped is not None else None
    return message or "no reason given"


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: skipped_tests.py RESULTS.xml")
    cases = ElementTree.parse(sys.argv[1]).getroot().iter("testcase")
    skipped = [case for case in cases if case.get("status") in ("notrun", "disabled")]
    for case in skipped:
        print(f"skipped: {case.get('name')}: {reason(case)}")
    if skipped:
        print(f"{len(skipped)} skipped")


if __name__ == "__main__":
    main()
