<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>LuminosityView</name>
    <message>
        <source>NoMasksText</source>
        <translation>No masks yet.
Press &quot;+&quot; below to make your first luminosity mask.</translation>
    </message>
</context>
</TS>
