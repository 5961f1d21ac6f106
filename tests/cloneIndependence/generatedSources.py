#!/usr/bin/env python3
"""The sources the build generates and then compiles (moc, uic and rcc output, moc's predefined
macros, configured headers) name no folder of this clone. A path that differs between clones
makes the compiler cache miss every compile that reads it in a clone at another path.

    generatedSources.py --build <build folder> --source <source tree>

Prints each file that names one, with the first line that does, and exits 1 then; exits 2 when
the build has generated nothing yet (no moc and no rcc source to look at)."""

import argparse
import os
import sys

COMPILED = ('.cpp', '.c', '.h', '.hxx', '.hpp', '.moc')
# Not compiled by the build: what the tests write, and CTest's own records.
SKIPPED = {'Testing', 'output'}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', required=True)
    parser.add_argument('--source', required=True)
    args = parser.parse_args()
    # The build folder first: in the default layout it lies inside the source tree.
    folders = []
    for folder in (args.build, args.source):
        for form in (os.path.abspath(folder), os.path.realpath(folder)):
            if form.encode() not in folders:
                folders.append(form.encode())
    offenders = []
    generated = {'moc': 0, 'rcc': 0}
    for root, dirs, files in os.walk(args.build):  # links (the exposed headers) are not followed
        dirs[:] = [d for d in dirs if d not in SKIPPED]
        for name in files:
            path = os.path.join(root, name)
            if not name.endswith(COMPILED) or os.path.islink(path):
                continue
            if name.startswith('moc_') or name.endswith('.moc'):
                generated['moc'] += 1
            if name.startswith('qrc_'):
                generated['rcc'] += 1
            with open(path, 'rb') as file:
                for number, line in enumerate(file, 1):
                    if any(folder in line for folder in folders):
                        text = line.decode('utf-8', 'replace').strip()
                        offenders.append(f'{os.path.relpath(path, args.build)}:{number}: {text[:160]}')
                        break
    if not generated['moc'] or not generated['rcc']:
        print(f'nothing generated to look at in {args.build} (build first): {generated}')
        return 2
    for offender in offenders:
        print(offender)
    if offenders:
        print(f'{len(offenders)} generated sources name a folder of this clone')
        return 1
    print(f'{generated["moc"]} moc and {generated["rcc"]} rcc sources, none names a folder of this clone')
    return 0


if __name__ == '__main__':
    sys.exit(main())
