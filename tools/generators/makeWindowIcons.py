#!/usr/bin/env python3
"""Writes the main window's line icons (SVG) into its resource folder.

Tool bar and button icons come in state sets: one glyph drawn in the colour
of each state, "<name>-<state>.svg". Push buttons have default / hover /
onpressed; check buttons default / hover / selected / selected-hover.
The cursors are written as SVG sources beside the resources (cursorSources/);
the build renders them to the PNG names the window loads.

Run it again after changing a glyph:

    python3 tools/generators/makeWindowIcons.py modules/vqStandalone/mainWindow
"""
import os
import sys

STATE_COLOURS = {
    "default": "#c8c8c8",
    "hover": "#ffffff",
    "onpressed": "#f08a24",
    "selected": "#f08a24",
    "selected-hover": "#ffa64d",
}
PUSH_STATES = ["default", "hover", "onpressed"]
CHECK_STATES = ["default", "hover", "selected", "selected-hover"]

LINE = 'fill="none" stroke="{c}" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round"'
THICK = 'fill="none" stroke="{c}" stroke-width="2.2" stroke-linecap="round"'

# Glyphs on a 44 x 44 canvas, drawn inside roughly 12..32 so the bar's
# buttons line up; "{c}" is the state colour.
GLYPHS = {
    # one picture
    "preview-single": f"""
  <rect x="11" y="14" width="22" height="16" rx="1.5" {LINE}/>
  <path d="M14 27 L19.5 21 L23 24.5 L25.5 22 L30 27" {LINE}/>""",
    # one picture, split into before and after
    "preview-split": f"""
  <rect x="11" y="14" width="22" height="16" rx="1.5" {LINE}/>
  <path d="M22 11 L22 33" {LINE}/>
  <path d="M14 27 L19.5 21 L22 23.5" {LINE}/>
  <path d="M22 23.5 L23 24.5 L25.5 22 L30 27" {LINE} stroke-dasharray="1.5 2"/>""",
    # before and after side by side
    "preview-side": f"""
  <rect x="8" y="15" width="13" height="14" rx="1.5" {LINE}/>
  <rect x="23" y="15" width="13" height="14" rx="1.5" {LINE}/>
  <path d="M10.5 26 L14 22 L18.5 26" {LINE}/>
  <path d="M25.5 26 L29 22 L33.5 26" {LINE}/>""",
    # fit to the window: four corners
    "fit": f"""
  <path d="M12 18 L12 13 L17 13 M27 13 L32 13 L32 18 M32 26 L32 31 L27 31 M17 31 L12 31 L12 26" {LINE}/>
  <rect x="17" y="18" width="10" height="8" rx="1" {LINE}/>""",
    # actual pixels: a magnifier with 1:1
    "zoom": f"""
  <circle cx="20" cy="20" r="7.5" {LINE}/>
  <path d="M25.5 25.5 L32 32" {THICK}/>
  <path d="M17.5 18 L18.8 17 L18.8 23 M21.5 18.5 L21.5 18.6 M21.5 21.6 L21.5 21.7" {LINE}/>""",
    # crop: two crossing corners
    "crop": f"""
  <path d="M16 10 L16 28 L34 28" {LINE}/>
  <path d="M10 16 L28 16 L28 34" {LINE}/>""",
    # rotate right: an open circle with an arrow head
    "rotation": f"""
  <path d="M30.5 22 A8.5 8.5 0 1 1 26 14.5" {LINE}/>
  <path d="M25 10.5 L27.5 14.8 L23 16.8" {LINE}/>""",
    # straighten: a tilted horizon over a level line
    "horizon": f"""
  <path d="M10 27 L34 17" {LINE}/>
  <path d="M10 22 L34 22" {LINE} stroke-dasharray="2 2.5"/>
  <path d="M27 22 A5 5 0 0 0 26.6 20" {LINE}/>""",
    # back to the file browser: a grid of thumbnails
    "mainscreen": f"""
  <rect x="12" y="13" width="8" height="7" rx="1" {LINE}/>
  <rect x="24" y="13" width="8" height="7" rx="1" {LINE}/>
  <rect x="12" y="24" width="8" height="7" rx="1" {LINE}/>
  <rect x="24" y="24" width="8" height="7" rx="1" {LINE}/>""",
    # show or hide the side panels
    "sidebar": f"""
  <rect x="10" y="13" width="24" height="18" rx="1.5" {LINE}/>
  <path d="M26 13 L26 31 M28.5 17 L31.5 17 M28.5 20.5 L31.5 20.5 M28.5 24 L31.5 24" {LINE}/>""",
    # histogram: a curve over a base line
    "histo": f"""
  <path d="M10 31 L34 31" {LINE}/>
  <path d="M10 31 C14 31 14 20 17 20 C20 20 20 26 23 26 C26 26 26 14 29 14 C32 14 32 31 34 31" {LINE}/>""",
    # navigator: the visible part inside the whole picture
    "navigation": f"""
  <rect x="10" y="13" width="24" height="18" rx="1.5" {LINE}/>
  <rect x="19" y="18" width="9" height="7" {LINE}/>""",
    # the main menu button
    "main-menu": f"""
  <path d="M12 15 L32 15 M12 22 L32 22 M12 29 L32 29" {LINE}/>""",
    # save the picture: an arrow into a tray
    "save-image": f"""
  <path d="M22 11 L22 25 M16.5 19.5 L22 25 L27.5 19.5" {LINE}/>
  <path d="M11 24 L11 31 L33 31 L33 24" {LINE}/>""",
    # save the settings as a preset: stacked cards with a plus
    "save-aspreset": f"""
  <rect x="11" y="16" width="16" height="15" rx="1.5" {LINE}/>
  <path d="M15 12 L29.5 12 A1.5 1.5 0 0 1 31 13.5 L31 27" {LINE}/>
  <path d="M19 20 L19 27 M15.5 23.5 L22.5 23.5" {LINE}/>""",
}

PUSH_ICONS = {
    "toolBar": ["preview-single", "preview-split", "preview-side", "fit", "zoom", "rotation", "mainscreen",
                "main-menu"],
    "buttons": ["save-image", "save-aspreset"],
}
CHECK_ICONS = {
    "toolBar": ["crop", "horizon", "sidebar", "histo", "navigation"],
}

# Single pictures: path below the resource folder -> (size, body).
SINGLE = {
    # the grip drawn in the middle of the collapsed tool bar
    "icons/toolBar/ellipse-horizontal.svg": ((34, 7), """
  <circle cx="6" cy="3.5" r="2.5" fill="#6b6b6b"/>
  <circle cx="17" cy="3.5" r="2.5" fill="#6b6b6b"/>
  <circle cx="28" cy="3.5" r="2.5" fill="#6b6b6b"/>"""),
    # the colour picking cursor: a dropper, tip at the lower left
    "icons/color-picker.svg": ((24, 24), """
  <path d="M14.5 6.5 L17.5 9.5 L8 19 L5 20 L4 19 L5 16 Z" fill="#ffffff" stroke="#1e1e1e" stroke-width="1.2" stroke-linejoin="round"/>
  <path d="M13 5 L19 11 L20.5 9.5 L17.5 6.5 L19.5 4.5 A2.1 2.1 0 0 0 16.5 1.5 L14.5 3.5 Z" fill="#1e1e1e" stroke="#ffffff" stroke-width="0.8" stroke-linejoin="round"/>"""),
}

# Cursors on 32 x 32, white with a dark outline so they read on any picture.
CURSOR_STYLE = 'fill="#ffffff" stroke="#1e1e1e" stroke-width="1.3" stroke-linejoin="round" stroke-linecap="round"'
MAGNIFIER = f"""
  <path d="M19.5 19.5 L27 27" stroke="#1e1e1e" stroke-width="4.5" stroke-linecap="round"/>
  <path d="M19.5 19.5 L27 27" stroke="#ffffff" stroke-width="2.2" stroke-linecap="round"/>
  <circle cx="13" cy="13" r="8.5" {CURSOR_STYLE}/>"""
CURSORS = {
    # an open hand: panning is possible
    "hand": f"""
  <path d="M10 17 L10 8.5 A1.6 1.6 0 0 1 13.2 8.5 L13.2 15 L13.2 6.5 A1.6 1.6 0 0 1 16.4 6.5 L16.4 15
           L16.4 7.5 A1.6 1.6 0 0 1 19.6 7.5 L19.6 15.5 L19.6 10 A1.6 1.6 0 0 1 22.8 10 L22.8 20
           C22.8 25 20 28 15.5 28 C12 28 10.5 26.5 8.5 23.5 L5.5 18.5 A1.7 1.7 0 0 1 8.3 16.6 Z" {CURSOR_STYLE}/>""",
    # a closed hand: the picture is being dragged
    "draging": f"""
  <path d="M9.5 15 A1.6 1.6 0 0 1 12.7 14 A1.6 1.6 0 0 1 15.9 13.5 A1.6 1.6 0 0 1 19.1 14 A1.6 1.6 0 0 1 22.3 15
           L22.5 21 C22.5 25.5 20 28 15.5 28 C12 28 10 26 9 23.5 L7.5 19.5 A1.6 1.6 0 0 1 9.5 17.5 Z" {CURSOR_STYLE}/>
  <path d="M12.7 14 L12.7 17 M15.9 13.5 L15.9 17 M19.1 14 L19.1 17" fill="none" stroke="#1e1e1e" stroke-width="1.1" stroke-linecap="round"/>""",
    "zoom-in": MAGNIFIER + """
  <path d="M9 13 L17 13 M13 9 L13 17" stroke="#1e1e1e" stroke-width="1.8" stroke-linecap="round"/>""",
    "zoom-out": MAGNIFIER + """
  <path d="M9 13 L17 13" stroke="#1e1e1e" stroke-width="1.8" stroke-linecap="round"/>""",
}


def svg(width, height, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{body}\n</svg>\n')


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as out:
        out.write(text)


def main(folder):
    resources = os.path.join(folder, "resources")
    for table, states in ((PUSH_ICONS, PUSH_STATES), (CHECK_ICONS, CHECK_STATES)):
        for group, names in table.items():
            for name in names:
                for state in states:
                    body = GLYPHS[name].replace("{c}", STATE_COLOURS[state])
                    write(os.path.join(resources, "icons", group, f"{name}-{state}.svg"), svg(44, 44, body))
    for path, ((width, height), body) in SINGLE.items():
        write(os.path.join(resources, path), svg(width, height, body))
    for name, body in CURSORS.items():
        write(os.path.join(folder, "cursorSources", f"{name}.svg"), svg(32, 32, body))


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: makeWindowIcons.py <main window folder>")
    main(sys.argv[1])
