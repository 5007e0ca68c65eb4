#!/usr/bin/env python3
"""The include lines keep the layers: every include names its layer from src/,
the core never includes the windows, and no include runs back up the order
below. Exit 1 naming every line that breaks a rule."""
import os, re, sys

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'src')
# Lower folders first; a folder may include its own and those before it.
CORE = ['platform', 'text', 'image', 'processing', 'stars', 'sky', 'editor', 'browse', 'batch', 'playback', 'view', 'app']
GUI_BELOW = ['common']   # the window's shared pieces: below every feature
GUI_TOP = ['app']        # the frame: nothing below includes it
inc = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
faults = []
for dirpath, _, names in os.walk(root):
    for name in names:
        if not name.endswith(('.h', '.cpp')):
            continue
        path = os.path.join(dirpath, name)
        rel = os.path.relpath(path, root).split(os.sep)
        layer, folder = rel[0], rel[1] if len(rel) > 2 else ''
        for number, line in enumerate(open(path, encoding='utf-8'), 1):
            m = inc.match(line)
            if not m or m.group(1).endswith('.moc') or m.group(1).startswith('moc_'):
                continue
            target = m.group(1).split('/')
            where = f'{os.path.relpath(path, root)}:{number}: "{m.group(1)}"'
            if target[0] not in ('core', 'gui', 'cli') or len(target) < 3 and target[0] != 'cli':
                faults.append(f'{where} does not name its layer and folder')
                continue
            if layer == 'core':
                if target[0] != 'core':
                    faults.append(f'{where}: the core includes only the core')
                elif target[1] not in CORE or folder not in CORE:
                    faults.append(f'{where}: a core folder not in the order')
                elif CORE.index(target[1]) > CORE.index(folder):
                    faults.append(f'{where}: core/{folder} is below core/{target[1]}')
            elif layer == 'cli':
                if target[0] == 'gui':
                    faults.append(f'{where}: the command line tool does not include the windows')
            elif layer == 'gui' and target[0] == 'gui':
                if folder in GUI_BELOW and target[1] not in GUI_BELOW:
                    faults.append(f'{where}: gui/{folder} is below the features')
                elif folder not in GUI_TOP and target[1] in GUI_TOP:
                    faults.append(f'{where}: only the frame includes gui/app')
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
