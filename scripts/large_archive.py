"""Large archives of ordinary receipts as the driver writes them, for the
benchmark of the archive's readers and the test of their memory: shifts of
sales, returns, purchases, corrections and cash, the packages of
tests/data/receipts.
"""
import json
import os


def packages(folder):
    found = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), encoding="utf-8") as file:
            found.append(("correction" if "correction" in name else "receipt", file.read()))
    return found


def line(kind, shift, document, inputs):
    record = {"kind": kind, "register": 1, "time": "2026-12-21T10:00:00", "shift": shift}
    if document:
        record["doc"] = document
    if kind in ("receipt", "correction"):
        record["fiscalSign"] = "00010101"
    record["input"] = inputs
    return json.dumps(record, ensure_ascii=False, separators=(",", ":")) + "\n"


def write_archive(path, size, packages_folder):
    """At least `size` bytes of whole shifts."""
    written, shift, document = 0, 0, 0
    found = packages(packages_folder)
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        while written < size:
            shift += 1
            document += 1
            chunk = [line("shift-open", shift, document, {"InputParameters": None}),
                     line("cash", shift, 0, {"InputParameters": None, "Amount": 5000})]
            for kind, xml in found * 20:
                document += 1
                inputs = ({"Electronically": False, "CheckPackage": xml} if kind == "receipt"
                          else {"CheckCorrectionPackage": xml})
                chunk.append(line(kind, shift, document, inputs))
            document += 1
            chunk.append(line("shift-close", shift, document, {"InputParameters": None}))
            text = "".join(chunk)
            out.write(text)
            written += len(text.encode("utf-8"))
