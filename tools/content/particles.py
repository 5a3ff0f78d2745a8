"""Particle .plist files: writes the settings of content/src/particles.json as an XML
property list in the common particle key set, pointing at a texture PNG beside it."""
import json
import os

SRC = os.path.join(os.path.dirname(__file__), "..", "..", "content", "src", "particles.json")


INTEGER_KEYS = {"maxParticles", "emitterType", "blendFuncSource", "blendFuncDestination"}


def _value(key, v):
    if isinstance(v, str):
        return "<string>%s</string>" % v
    if key in INTEGER_KEYS:
        return "<integer>%d</integer>" % v
    return "<real>%s</real>" % repr(float(v))


def plist_text(plist_name, png_name):
    with open(SRC, encoding="utf-8") as f:
        cfg = json.load(f)[plist_name]
    cfg = dict(cfg)
    cfg["textureFileName"] = png_name
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
           '"http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', '<dict>']
    for k in sorted(cfg):
        out.append("    <key>%s</key>" % k)
        out.append("    " + _value(k, cfg[k]))
    out += ["</dict>", "</plist>", ""]
    return "\n".join(out)
