#!/usr/bin/env python3
"""The build's resource compiler writes the same source for the same files, whenever they were
last changed (a fresh clone's files are as new as the clone):

    resourceCompiler.py --rcc <the build's rcc> --work <an empty folder in the build>

Compiles one resource file twice, its file's time changed in between, and exits 1 when the two
sources differ."""

import argparse
import os
import shutil
import subprocess
import sys


def compile_resource(rcc, work, name):
    output = os.path.join(work, name)
    subprocess.run([rcc, '--name', 'probe', '-o', output, os.path.join(work, 'probe.qrc')], check=True)
    with open(output, 'rb') as file:
        return file.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--rcc', required=True)
    parser.add_argument('--work', required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    with open(os.path.join(args.work, 'probe.qrc'), 'w') as file:
        file.write('<RCC><qresource prefix="/"><file>probe.txt</file></qresource></RCC>\n')
    probe = os.path.join(args.work, 'probe.txt')
    with open(probe, 'w') as file:
        file.write('a resource\n')
    os.utime(probe, (1_600_000_000, 1_600_000_000))
    first = compile_resource(args.rcc, args.work, 'first.cpp')
    os.utime(probe, (1_700_000_000, 1_700_000_000))
    second = compile_resource(args.rcc, args.work, 'second.cpp')
    if first != second:
        print('the resource source changes with its file\'s time')
        return 1
    print('the resource source is the same for the same file at another time')
    return 0


if __name__ == '__main__':
    sys.exit(main())
