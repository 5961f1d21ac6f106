<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>OnboardingDialog</name>
    <message>
        <source>Qov Hub</source>
        <translation>Qov Hub</translation>
    </message>
    <message>
        <source>Show on startup:</source>
        <translation>Show on startup:</translation>
    </message>
    <message>
        <source>Every time</source>
        <translation>Every time</translation>
    </message>
    <message>
        <source>Once a week</source>
        <translation>Once a week</translation>
    </message>
    <message>
        <source>For updates only</source>
        <translation>For updates only</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Never</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>The welcome pages cannot be shown: a part of the program is missing.</source>
        <translation>The welcome pages cannot be shown: a part of the program is missing.</translation>
    </message>
</context>
</TS>
