<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CCropToolPane</name>
    <message>
        <source>Show grid</source>
        <translation>Show grid</translation>
    </message>
    <message>
        <source>Background opacity</source>
        <translation>Background opacity</translation>
    </message>
    <message>
        <source>Aspect ratio</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <source>Preserve</source>
        <translation>Preserve</translation>
    </message>
    <message>
        <source>Unconstrained</source>
        <translation>Unconstrained</translation>
    </message>
</context>
<context>
    <name>HorizonToolPane</name>
    <message>
        <source>Angle</source>
        <translation>Angle</translation>
    </message>
</context>
<context>
    <name>VignettingCorrection</name>
    <message>
        <source>Vignetting</source>
        <translation>Vignetting</translation>
    </message>
    <message>
        <source>reseted</source>
        <translation>reset</translation>
    </message>
</context>
<context>
    <name>VignettingBlurCorrection</name>
    <message>
        <source>Blur vignetting</source>
        <translation>Blur vignetting</translation>
    </message>
</context>
</TS>
