#!/usr/bin/env python3
"""Writes the 68 factory preset files and resources/manifest.xml from the sound design in
factory_presets.py.

Each preset file is the processor's preset XML: a "PARAMS" element with one "PARAM" child
(id, value in the parameter's own units; a choice as its index, a switch as 0 or 1) per stored
parameter, in layout order. A preset stores every value it changes from the default plus enough
of the main voice controls to hold 76 to 81 of them; the rest take their defaults when applied.
Presets marked legacy_stereo store "stereoMode" without "stereoWidth", and the processor's
migration derives the width from it ("wide" = full width, "mono" = none).

Run from anywhere: python3 resources/presets/make_presets.py
"""

import math
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from parameter_layout import BY_ID, LAYOUT  # noqa: E402
from factory_presets import CATEGORIES, INIT_CORE_IDS  # noqa: E402

MIN_CHILDREN, MAX_CHILDREN = 76, 81
LEGACY_STEREO_COUNT = 28
PRESET_DIR = os.path.dirname(os.path.abspath(__file__))
MANIFEST_PATH = os.path.join(os.path.dirname(PRESET_DIR), "manifest.xml")
MIDDLE_DOT = "\u00b7"


def resolve(pid, value):
    """A parameter value in the parameter's own units, with labels turned into indices."""
    param = BY_ID[pid]
    if param.kind == "choice" and isinstance(value, str):
        value = param.labels.index(value)
    if param.kind == "switch" and isinstance(value, bool):
        value = int(value)
    value = float(value)
    if not math.isfinite(value) or not param.low <= value <= param.high:
        raise ValueError(f"{pid} = {value} is outside {param.low}..{param.high}")
    if param.kind != "float" or param.whole:
        if value != int(value):
            raise ValueError(f"{pid} = {value} must be a whole number")
    return value


def full_patch(preset):
    """Every parameter's value: the layout defaults overridden by the preset's settings."""
    patch = {p.id: float(p.default) for p in LAYOUT}
    for pid, value in preset["params"].items():
        patch[pid] = resolve(pid, value)
    return patch


def stored_ids(preset, patch):
    """The ids a preset file stores, in layout order."""
    changed = {pid for pid, v in patch.items() if v != float(BY_ID[pid].default)}
    if preset.get("legacy_stereo"):
        width = patch["stereoWidth"]
        if width not in (0.0, 1.0) or patch["stereoMode"] != (0.0 if width == 1.0 else 1.0):
            raise ValueError(f"{preset['xml']}: stereoMode must stand for the width {width}")
        changed.discard("stereoWidth")
        changed.add("stereoMode")
    else:
        changed.add("stereoWidth")

    stored = set(changed)
    for pid in INIT_CORE_IDS:
        if len(stored) >= MIN_CHILDREN:
            break
        if pid == "stereoMode" or pid in stored:
            continue
        stored.add(pid)

    if preset.get("legacy_stereo"):
        stored.discard("stereoWidth")
    if not MIN_CHILDREN <= len(stored) <= MAX_CHILDREN:
        raise ValueError(f"{preset['xml']}: stores {len(stored)} parameters")
    return [p.id for p in LAYOUT if p.id in stored]


def format_value(value):
    text = f"{value:.6g}"
    return "0" if text == "-0" else text


def preset_xml(ids, patch):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "", "<PARAMS>"]
    lines += [f'  <PARAM id="{pid}" value="{format_value(patch[pid])}"/>' for pid in ids]
    lines += ["</PARAMS>", ""]
    return "\n".join(lines)


def init_preset_ids():
    """The init preset stores exactly the core voice controls, nothing else."""
    return [p.id for p in LAYOUT if p.id in INIT_CORE_IDS]


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;"))


def display_name(preset):
    return preset.get("display") or preset["xml"][:-len(".xml")].replace("_", " ")


def manifest_xml():
    lines = ["<?xml version='1.0' encoding='UTF-8'?>", '<presetManifest version="1">']
    for category in CATEGORIES:
        lines.append(f'  <category id="{category["id"]}" name="{escape(category["name"])}" '
                     f'displayCount="{len(category["presets"])}">')
        for preset in category["presets"]:
            flagship = "true" if preset.get("flagship") else "false"
            lines.append(f'    <preset xml="{preset["xml"]}" displayName="{escape(display_name(preset))}" '
                         f'flagship="{flagship}">')
            lines.append(f'      <description>{escape(preset["description"])}</description>')
            lines.append("    </preset>")
        lines.append("  </category>")
    lines += ["</presetManifest>", ""]
    return "\n".join(lines)


def check_catalogue(presets):
    if len(presets) != 68:
        raise ValueError(f"{len(presets)} presets, expected 68")
    if len({p["xml"] for p in presets}) != 68:
        raise ValueError("two presets share a file name")
    legacy = sum(1 for p in presets if p.get("legacy_stereo"))
    if legacy != LEGACY_STEREO_COUNT:
        raise ValueError(f"{legacy} presets store stereoMode alone, expected {LEGACY_STEREO_COUNT}")
    for p in presets:
        if f" {MIDDLE_DOT} " not in p["description"]:
            raise ValueError(f"{p['xml']}: description needs 'character {MIDDLE_DOT} method'")


def check_distinct(patches):
    """No two presets may be one patch with a value nudged: each pair differs in several controls."""
    names = list(patches)
    for i, a in enumerate(names):
        for b in names[i + 1:]:
            differing = sum(1 for pid in patches[a] if patches[a][pid] != patches[b][pid])
            if differing < 8:
                raise ValueError(f"{a} and {b} differ in only {differing} parameters")


def main():
    presets = [p for c in CATEGORIES for p in c["presets"]]
    check_catalogue(presets)

    for name in os.listdir(PRESET_DIR):
        if name.endswith(".xml"):
            os.remove(os.path.join(PRESET_DIR, name))

    patches = {}
    for preset in presets:
        patch = full_patch(preset)
        ids = init_preset_ids() if preset["xml"] == "init_clean.xml" else stored_ids(preset, patch)
        patches[preset["xml"]] = patch
        with open(os.path.join(PRESET_DIR, preset["xml"]), "w", encoding="utf-8", newline="\n") as f:
            f.write(preset_xml(ids, patch))

    check_distinct(patches)

    with open(MANIFEST_PATH, "w", encoding="utf-8", newline="\n") as f:
        f.write(manifest_xml())
    print(f"wrote {len(presets)} presets and {MANIFEST_PATH}")


if __name__ == "__main__":
    main()
